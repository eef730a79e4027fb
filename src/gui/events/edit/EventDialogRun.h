#pragma once
// The document's event commands: the dialog runs modally and, on OK, the event-operation runner
// applies it to the document (or, in batch mode, to the files the user picks); the problems collected
// show in the "Process errors" window afterwards. Cancel changes nothing.
class CBatchBaseDlg;
class CDataDoc;

// True when the dialog was accepted (and the operation run).
bool RunEventDialog(CBatchBaseDlg& dlg, CDataDoc& doc);
