/*
 * Runs an event dialog on a document and, once accepted, the operation it describes, then shows
 * the errors collected.
 */
#include "events/edit/EventDialogRun.h"

#include "doc/DataDoc.h"
#include "events/edit/EventBaseDlg.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/ProcessErrors.h"

bool RunEventDialog(CBatchBaseDlg& dlg, CDataDoc& doc)
{
    if (auto* eventDlg = dynamic_cast<CEventBaseDlg*>(&dlg)) eventDlg->UseDocument(&doc);
    else dlg.SetDoc(&doc);
    if (dlg.DoModal() != IDOK) return false;
    // Clears text left by an earlier run, so that it is not shown again.
    numerics::ProcessErrorText().clear();
    const std::vector<std::string> files = doc.GetFilesToProcess(dlg.IsBatchMode());
    if (!files.empty()) RunEventOperation(dlg.GetSettings(), files, &doc);
    ShowProcessErrors();
    return true;
}
