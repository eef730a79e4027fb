// File > Record/Stimulate > DT board: a recording document of the general board kind in a window of
// its own; when no board can be used (none found, the choice cancelled, its set-up failed) the
// document goes again without a window.
#include "app/AcqRecordCommands.h"

#include "acquisition/AcqDoc.h"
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

}   // namespace

void RegisterAcqRecordCommands(CCommandTable& table, CShell& shell)
{
    table.Add({{ID_RECORD_DT_BOARD, ECommandRule::Always, [&shell](SCommandContext&) { OnRecordDTBoard(shell); }}});
}
