#pragma once
// CQtHost: what core code shows and asks, in windows: message boxes (QMessageBox), show-again
// notices (CNotifyNoShowAgain), progress (CInterruptProg), progress logs (CInterruptOutput), text
// reports (COutput), file choosers (QFileDialog) and the document factory of the shell. Debug traces
// (Trace) are dropped, as the base does: the program writes nothing on its standard output or error.
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "platform/Host.h"
#include "platform/UiRequests.h"

class CShell;
class QWidget;

class CQtHost : public IHost {
public:
    // Also answers the questions of the numerics (through AskUser) while it exists.
    explicit CQtHost(CShell& shell);

    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
    int AskSaveChanges(const std::string& text, bool canSave) override;
    bool ShowNotice(const std::string& id, const std::string& text) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;
    std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec) override;
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override;
    CDataDoc* FindOpenDocument(const std::string& path) override;
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override;
    void CloseTempDocument(CDataDoc* doc) override;
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, bool cancellable) override;
    std::unique_ptr<IProgressLog> BeginProgressLog(const std::string& title) override;
    void ShowReport(const std::string& title, const std::string& text, int tabWidth = 0) override;

    // "text (*.txt)|*.txt|all|*.*||" as the file dialog's filter list.
    static QString ToQtFilter(const std::string& filter);
    // The 1-based index among filters (as ToQtFilter makes them) of the filter a file dialog reports
    // as chosen, whether it names it whole or without its patterns; 1 when none matches.
    static int ChosenFilterIndex(const QStringList& filters, const QString& chosen);

private:
    QWidget* Parent() const;

    CShell& m_Shell;
    CUiRequestScope m_Requests;
};
