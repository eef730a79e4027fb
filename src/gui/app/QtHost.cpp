#include "app/QtHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <functional>

#include "app/Globals.h"
#include "app/InterruptOutput.h"
#include "app/InterruptProg.h"
#include "app/MainFrame.h"
#include "app/Output.h"
#include "app/Shell.h"
#include "kit/FileDialogSize.h"
#include "kit/GuiThread.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "numerics/Nipals.h"

QString CQtHost::ToQtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;   // "||" ends the list
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

int CQtHost::ChosenFilterIndex(const QStringList& filters, const QString& chosen)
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

QWidget* CQtHost::Parent() const
{
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return m_Shell.MainFrame();
}

CQtHost::CQtHost(CShell& shell) : m_Shell(shell)
{
    m_Requests.Handle<numerics::cNipalsContinueQuestion>([](numerics::cNipalsContinueQuestion&) {
        return AfxMessageBox(QString::fromLatin1(numerics::cNipalsContinueQuestion::kText),
                             MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
}

// Messages and notices may come from a worker thread: they are shown on the window's thread.
int CQtHost::MessageBox(const std::string& text, unsigned type, const std::string& caption)
{
    return CallOnGuiThread(
        [&] { return AfxMessageBox(QString::fromStdString(text), type, QString::fromStdString(caption), Parent()); });
}

int CQtHost::AskSaveChanges(const std::string& text, bool canSave)
{
    return CallOnGuiThread([&] { return AskSaveChangesBox(QString::fromStdString(text), canSave, Parent()); });
}

bool CQtHost::ShowNotice(const std::string& id, const std::string& text)
{
    return CallOnGuiThread([&] {
        if (SuppressedNotices.count(id)) return false;
        CNotifyNoShowAgain notice(QString::fromStdString(text), true, QStringLiteral("Notification"), Parent());
        notice.DoModalUnlessSuppressed(QString::fromStdString(id));
        return true;
    });
}

std::optional<std::string> CQtHost::ChooseSaveFile(const FileDialogSpec& spec)
{
    std::optional<std::pair<std::string, int>> chosen = ChooseSaveFileAndFilter(spec);
    if (!chosen) return std::nullopt;
    return chosen->first;
}

std::optional<std::pair<std::string, int>> CQtHost::ChooseSaveFileAndFilter(const FileDialogSpec& spec)
{
    QFileDialog dlg(Parent(), QString::fromStdString(spec.title));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
    const QString filters = ToQtFilter(spec.filter);
    dlg.setNameFilter(filters);
    dlg.setDefaultSuffix(QString::fromStdString(spec.defaultExt));
    if (!spec.initialName.empty()) dlg.selectFile(QString::fromStdString(spec.initialName));
    SizeFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return std::make_pair(dlg.selectedFiles().front().toStdString(),
                          ChosenFilterIndex(filters.split(QStringLiteral(";;")), dlg.selectedNameFilter()));
}

std::optional<std::vector<std::string>> CQtHost::ChooseOpenFiles(const FileDialogSpec& spec)
{
    QFileDialog dlg(Parent(), QString::fromStdString(spec.title));
    dlg.setFileMode(spec.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setNameFilter(ToQtFilter(spec.filter));
    dlg.setDefaultSuffix(QString::fromStdString(spec.defaultExt));
    if (!spec.initialName.empty()) dlg.selectFile(QString::fromStdString(spec.initialName));
    SizeFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& f : dlg.selectedFiles()) files.push_back(f.toStdString());
    if (files.empty()) return std::nullopt;
    return files;
}

CDataDoc* CQtHost::FindOpenDocument(const std::string& path)
{
    CDocument* doc = m_Shell.Factory().FindOpenDocument(path);
    return doc ? doc->AsDataDoc() : nullptr;
}

CDataDoc* CQtHost::FindOrCreateDocument(const std::string& path, bool* opened)
{
    bool madeHere = false;
    CDocument* doc = m_Shell.Factory().FindOrCreateDocument(path, &madeHere);
    if (opened) *opened = madeHere;
    if (doc && !doc->AsDataDoc()) {   // not a data document: of no use to the caller
        if (madeHere) m_Shell.Factory().CloseTempDocument(doc);
        if (opened) *opened = false;
        return nullptr;
    }
    return doc ? doc->AsDataDoc() : nullptr;
}

void CQtHost::CloseTempDocument(CDataDoc* doc)
{
    m_Shell.Factory().CloseTempDocument(m_Shell.Factory().FromDataDoc(doc));
}

namespace {

class CProgressWindow final : public IProgress {
public:
    static constexpr int kSteps = 100000;
    CProgressWindow(QWidget* owner, const std::string& title, bool cancellable)
        : m_Window(owner, QString::fromStdString(title), true, 0, kSteps, cancellable)
    {
    }
    void SetText(const std::string& text) override { m_Window.SetText2(QString::fromStdString(text)); }
    void SetRange(std::int64_t lo, std::int64_t hi) override
    {
        m_Lo = lo;
        m_Hi = hi > lo ? hi : lo + 1;
    }
    void SetPos(std::int64_t pos) override
    {
        // The bar takes 32-bit positions: any range is scaled onto 0..kSteps.
        const double f = double(pos - m_Lo) / double(m_Hi - m_Lo);
        m_Bar = int(std::clamp(f, 0.0, 1.0) * kSteps);
    }
    bool Cancelled() override { return m_Window.SetProgressPos(m_Bar); }

private:
    CInterruptProg m_Window;
    std::int64_t m_Lo = 0, m_Hi = 100;
    int m_Bar = 0;
};

class CProgressLogWindow final : public IProgressLog {
public:
    explicit CProgressLogWindow(QWidget* owner) : m_Window(owner) {}
    void AddText(const std::string& text) override { m_Window.AddText(QString::fromStdString(text)); }
    int CheckSkipOrCancel() override { return m_Window.CheckSkipOrCancel(); }
    void WaitForClose() override { m_Window.WaitForClose(); }

private:
    CInterruptOutput m_Window;
};

// A progress window asked for from a worker thread: the window lives on the window's thread and each
// call is carried there while the worker waits, so the worker sees Cancel at its next poll.
class CWorkerProgress final : public IProgress {
public:
    explicit CWorkerProgress(std::function<std::unique_ptr<IProgress>()> make)
    {
        CallOnGuiThread([&] { m_pWindow = make(); });
    }
    ~CWorkerProgress() override
    {
        CallOnGuiThread([this] { m_pWindow.reset(); });
    }
    void SetText(const std::string& text) override
    {
        CallOnGuiThread([&] { m_pWindow->SetText(text); });
    }
    void SetRange(std::int64_t lo, std::int64_t hi) override
    {
        CallOnGuiThread([&] { m_pWindow->SetRange(lo, hi); });
    }
    void SetPos(std::int64_t pos) override
    {
        CallOnGuiThread([&] { m_pWindow->SetPos(pos); });
    }
    bool Cancelled() override
    {
        return CallOnGuiThread([this] { return m_pWindow->Cancelled(); });
    }

private:
    std::unique_ptr<IProgress> m_pWindow;
};

class CWorkerProgressLog final : public IProgressLog {
public:
    explicit CWorkerProgressLog(std::function<std::unique_ptr<IProgressLog>()> make)
    {
        CallOnGuiThread([&] { m_pWindow = make(); });
    }
    ~CWorkerProgressLog() override
    {
        CallOnGuiThread([this] { m_pWindow.reset(); });
    }
    void AddText(const std::string& text) override
    {
        CallOnGuiThread([&] { m_pWindow->AddText(text); });
    }
    int CheckSkipOrCancel() override
    {
        return CallOnGuiThread([this] { return m_pWindow->CheckSkipOrCancel(); });
    }
    void WaitForClose() override
    {
        CallOnGuiThread([this] { m_pWindow->WaitForClose(); });
    }

private:
    std::unique_ptr<IProgressLog> m_pWindow;
};

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

std::unique_ptr<IProgress> CQtHost::BeginProgress(const std::string& title, bool cancellable)
{
    auto make = [this, title, cancellable]() -> std::unique_ptr<IProgress> {
        return std::make_unique<CProgressWindow>(Parent(), title, cancellable);
    };
    if (OnGuiThread()) return make();
    return std::make_unique<CWorkerProgress>(make);
}

std::unique_ptr<IProgressLog> CQtHost::BeginProgressLog(const std::string& title)
{
    auto make = [this, title]() -> std::unique_ptr<IProgressLog> {
        auto log = std::make_unique<CProgressLogWindow>(Parent());
        if (!title.empty()) log->AddText(title + "\r\n");
        return log;
    };
    if (OnGuiThread()) return make();
    return std::make_unique<CWorkerProgressLog>(make);
}

void CQtHost::ShowReport(const std::string& title, const std::string& text, int tabWidth)
{
    CallOnGuiThread([&] {
        COutput output(Parent());
        if (tabWidth > 0) output.m_TabWidth = tabWidth;
        output.m_Title = QString::fromStdString(title);
        output.m_OutputText = QString::fromStdString(text);
        output.DoModal();
    });
}
