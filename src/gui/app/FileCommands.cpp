#include "app/FileCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QStatusBar>
#include <optional>

#include "app/History.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/DataDocSaveAs.h"
#include "kit/FileComment.h"
#include "kit/NotifyNoShowAgain.h"
#include "platform/Host.h"

namespace {

constexpr const char* kNoHistoryText = "No history recorded so far.\r\n";

// Text of a multi-line edit with the "\r\n" line ends that the documents' texts keep.
std::string WithCrLf(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}

// The comment dialog, opened with the document's comment; empty optional on Cancel.
std::optional<std::string> AskComment(SCommandContext& c)
{
    CFileComment dlg(c.host.MainWindow());
    dlg.m_Comment = QString::fromStdString(c.Doc().GetFileComment());
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return WithCrLf(dlg.m_Comment);
}

// A word in the status bar after a save: what was saved, or that it was not.
void ShowSaveResult(SCommandContext& c, bool saved)
{
    auto* frame = qobject_cast<QMainWindow*>(c.host.MainWindow());
    if (!frame) return;
    const QString title = QString::fromStdString(c.Doc().GetTitle());
    frame->statusBar()->showMessage(
        saved ? QStringLiteral("Saved %1").arg(title) : QStringLiteral("%1 not saved").arg(title), 10000);
}

void OnFileSave(SCommandContext& c)
{
    ShowSaveResult(c, c.Doc().OnFileSave());
}

void OnFileSaveAs(SCommandContext& c)
{
    FileDialogSpec spec;
    spec.filter = kSaveAsFilter;
    const auto chosen = Host().ChooseSaveFileAndFilter(spec);
    if (!chosen) return;
    const std::optional<std::string> comment = AskComment(c);
    if (!comment) return;
    SaveAsChosenFile(c.Doc(), chosen->first, chosen->second, *comment);
}

void OnFileSaveLegacy(SCommandContext& c)
{
    CNotifyNoShowAgain notice(QString::fromUtf8(kLegacySaveNoticeText), false, QStringLiteral("Notification"),
                              c.host.MainWindow());
    if (notice.DoModalUnlessSuppressed(QString::fromUtf8(kLegacySaveNoticeKey)) == 0) return;
    FileDialogSpec spec;
    spec.filter = kLegacySaveFilter;
    spec.defaultExt = "flt";
    const std::optional<std::string> path = Host().ChooseSaveFile(spec);
    if (!path) return;
    // Cancel in the comment keeps the document's comment; the save goes on.
    const std::string comment = AskComment(c).value_or(c.Doc().GetFileComment());
    SaveAsLegacyFile(c.Doc(), *path, comment);
}

void OnFileComment(SCommandContext& c)
{
    const std::optional<std::string> comment = AskComment(c);
    if (comment) c.Doc().SetFileComment(*comment);
}

void OnFileHistory(SCommandContext& c)
{
    CDataDoc& doc = c.Doc();
    const std::string history = doc.GetHistoryText();
    CHistory dlg(c.host.MainWindow());
    dlg.m_History = QString::fromStdString(history.empty() ? kNoHistoryText : history);
    if (dlg.DoModal() != IDOK || history.empty()) return;
    const std::string edited = WithCrLf(dlg.m_History);
    if (edited == history) return;
    doc.SetHistoryText(edited);
    doc.SetModifiedFlag(true);
}

} // namespace

void RegisterDocFileCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_FILE_SAVE, R::Document, OnFileSave,
         [](SCommandContext& c, QAction& a) { a.setEnabled(c.Doc().CanFileSave()); }},
        {ID_FILE_SAVE_AS, R::Document, OnFileSaveAs},
        {ID_FILE_SAVE_LEGACY, R::Document, OnFileSaveLegacy},
        SCommand(
            ID_FILE_SAVE_HEADER, R::Document,
            [](SCommandContext& c) { ShowSaveResult(c, c.Doc().WriteHeaderFile(false)); },
            [](SCommandContext& c, QAction& a) { a.setEnabled(c.Doc().CanFileSave()); })
            .FromCodeOnly(),
        {ID_FILE_COMMENT, R::Document, OnFileComment},
        {ID_FILE_HISTORY, R::Document, OnFileHistory},
    });
}
