#pragma once
// The main trace view's commands (navigation and timebase, jumps, traces, data display area,
// display options, cursors): each acts on the active main view, which decides its own enabling and
// check marks (CSkelmora::OnCommand and GetCommandState).
class CCommandTable;

// Registers the view's commands (the program's command list calls it once).
void RegisterViewCommands(CCommandTable& table);
// Whether id is one of the view's commands.
bool IsViewCommand(int id);
