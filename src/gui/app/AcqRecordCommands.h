#pragma once
// The Record/Stimulate commands of the File menu: each opens a recording window of its kind.
class CCommandTable;
class CShell;

void RegisterAcqRecordCommands(CCommandTable& table, CShell& shell);
