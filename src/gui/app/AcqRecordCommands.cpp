// File > Record/Stimulate > DT board: a recording document of the general board kind in a window of
// its own; when no board can be used (none found, the choice cancelled, its set-up failed) the
// document goes again without a window.
#include "app/AcqRecordCommands.h"

#include <QAction>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTAcqView.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/EmptyView.h"
#include "app/MainFrame.h"
#include "app/Shell.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"

namespace {

void OnRecordDTBoard(CShell& shell)
{
    CMainFrame* frame = shell.MainFrame();
    CDocTemplate* tmpl = frame ? frame->GetAcqTemplate(CMainFrame::kGenBoardTemplate) : nullptr;
    if (!tmpl) return;
    std::shared_ptr<CDocument> doc = tmpl->CreateNewDocument();
    auto* acq = dynamic_cast<CAcqDoc*>(doc.get());
    if (!acq) return;
    acq->m_eInterface = eIfDTGeneral;
    doc->SetTitle("DT data acquisition");
    tmpl->AddDocument(doc);
    CChildFrame* child = frame->CreateChildFrame(doc, tmpl);
    // No board: the frame holds the placeholder view instead of a recording window.
    if (child && dynamic_cast<CEmptyView*>(child->GetView())) child->CloseQuietly();
    shell.Commands().UpdateAll();
}

// The board recording view of the active window, or null.
CDTAcqView* ActiveBoardView(CShell& shell)
{
    CChildFrame* child = shell.MainFrame() ? shell.MainFrame()->GetActiveChildFrame() : nullptr;
    QWidget* view = child ? child->GetView() : nullptr;
    if (!view) return nullptr;
    if (auto* dt = dynamic_cast<CDTAcqView*>(view)) return dt;
    // The view sits in a container with its bar; the view class has no meta-object of its own.
    for (QWidget* w : view->findChildren<QWidget*>())
        if (auto* dt = dynamic_cast<CDTAcqView*>(w)) return dt;
    return nullptr;
}

}   // namespace

void RegisterAcqRecordCommands(CCommandTable& table, CShell& shell)
{
    table.Add({{ID_RECORD_DT_BOARD, ECommandRule::Always, [&shell](SCommandContext&) { OnRecordDTBoard(shell); }}});
    // File > Hardware capabilities: what the board of the active board recording can do.
    table.Add(
        {{ID_HARDWARE_CAPS, ECommandRule::Always,
          [&shell](SCommandContext&) {
              if (CDTAcqView* view = ActiveBoardView(shell)) view->OnHardwareCapabilities();
          },
          [&shell](SCommandContext&, QAction& action) { action.setEnabled(ActiveBoardView(shell) != nullptr); }}});
}
