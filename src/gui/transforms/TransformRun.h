#pragma once
// How a transform command runs (the document's handler pattern T): the dialog runs modally on the
// document with "Write new file" allowed; on OK the files to process are the document's own, or the
// files the user picks in batch mode, and the core's transform runner writes each result.
class CDataDoc;
class CTransformDlg;

// Allows "Write new file" and runs the dialog; true on OK.
bool RunTransformDialog(CTransformDlg& dialog);
// The whole command: the dialog on doc, then the runner. doc may be closed and reopened by the run
// (its file can be the output): the caller must not use it afterwards.
void RunTransformCommand(CDataDoc& doc, CTransformDlg& dialog);
