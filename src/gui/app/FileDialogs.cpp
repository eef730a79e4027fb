#include "app/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

#include "kit/FileDialogSize.h"

namespace {

const char* const kLastFolderKey = "File dialogs/Last folder";

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}   // namespace

QString ProposedExtension(const SFileDialogRequest& request)
{
    if (!request.defaultExt.isEmpty()) return request.defaultExt;
    // "label (*.ext)" or "label (*.ext *.other)": only a single concrete extension is proposed.
    const QString first = request.filter.section(QStringLiteral(";;"), 0, 0);
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = patterns.match(first);
    if (!m.hasMatch()) return {};
    const QStringList list = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.size() != 1 || !list.front().startsWith(QStringLiteral("*.")) ||
        list.front().indexOf(QLatin1Char('*'), 1) >= 0)
        return {};
    return list.front().mid(2);
}

QString CFileDialogs::LastFolder()
{
    const QString folder = QSettings().value(QString::fromLatin1(kLastFolderKey)).toString();
    return IsFolder(folder) ? folder : QString();
}

void CFileDialogs::RememberFolderOf(const QString& path)
{
    if (path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!IsFolder(folder)) return;
    QSettings settings;
    settings.setValue(QString::fromLatin1(kLastFolderKey), folder);
}

QString CFileDialogs::DocumentFolder() const
{
    const QString path = m_DocumentPath ? m_DocumentPath() : QString();
    if (path.isEmpty()) return {};
    const QString folder = QFileInfo(path).absolutePath();
    return IsFolder(folder) ? folder : QString();
}

void CFileDialogs::Prepare(QFileDialog& dlg, const SFileDialogRequest& request) const
{
    const QString docFolder = DocumentFolder();
    const QString last = LastFolder();
    QString start = request.save ? (docFolder.isEmpty() ? last : docFolder) : (last.isEmpty() ? docFolder : last);
    if (start.isEmpty()) start = QDir::homePath();
    dlg.setDirectory(start);

    QString name = request.initialName;
    if (name.isEmpty() && request.save && !docFolder.isEmpty()) {
        // The document's own name, with the extension the dialog writes.
        const QString ext = ProposedExtension(request);
        name = QFileInfo(m_DocumentPath()).completeBaseName();
        if (!ext.isEmpty()) name += QLatin1Char('.') + ext;
    }
    if (name.isEmpty()) return;
    // A bare name goes into the start folder; a whole path names its own.
    dlg.selectFile(QDir::isAbsolutePath(name) ? name : QDir(start).filePath(name));
}

int CFileDialogs::ChosenFilterIndex(const QStringList& filters, const QString& chosen)
{
    if (const int i = int(filters.indexOf(chosen)); i >= 0) return i + 1;
    // The dialogs hide the filters' patterns, and then name the choice without its last "(...)".
    for (int i = 0; i < filters.size(); ++i) {
        const QString& f = filters[i];
        const int open = int(f.lastIndexOf(QLatin1Char('(')));
        if (f.endsWith(QLatin1Char(')')) && open > 0 && f.left(open).simplified() == chosen.simplified()) return i + 1;
    }
    return 1;
}

std::optional<SFileDialogChoice> CFileDialogs::Run(QWidget* parent, const SFileDialogRequest& request) const
{
    QFileDialog dlg(parent, request.title);
    if (request.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dlg.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dlg.setNameFilter(request.filter);
    dlg.setDefaultSuffix(request.defaultExt);
    Prepare(dlg, request);
    SizeFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    SFileDialogChoice choice;
    choice.files = dlg.selectedFiles();
    choice.filter = ChosenFilterIndex(request.filter.split(QStringLiteral(";;")), dlg.selectedNameFilter());
    RememberFolderOf(choice.files.front());
    return choice;
}
