/*
 * Takes a transform command from its dialog to the written result, giving the document to both the
 * dialog and the settings before the modal loop starts.
 */
#include "transforms/TransformRun.h"

#include "doc/DataDoc.h"
#include "transforms/TransformDlg.h"
#include "platform/Host.h"
#include "transforms/TransformRunner.h"
#include "transforms/TransformSettings.h"

bool RunTransformDialog(CTransformDlg& dialog)
{
    dialog.TransformSettings().m_WriteNewFileAllowed = 1;
    return dialog.DoModal() == IDOK;
}

void RunTransformCommand(CDataDoc& doc, CTransformDlg& dialog)
{
    CTransformSettings& settings = dialog.TransformSettings();
    dialog.SetDoc(&doc);
    settings.SetDoc(&doc);
    if (!RunTransformDialog(dialog)) return;
    const std::vector<std::string> paths = GetFilesToProcess(doc, settings.IsBatchMode() != 0);
    RunTransform(&doc, settings, paths);
    // The run can close the document, so the dialog lets go of its pointer.
    dialog.SetDoc(nullptr);
}
