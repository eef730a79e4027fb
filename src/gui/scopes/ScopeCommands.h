#pragma once
// The secondary trace views' part of the program's commands: installs the makers of the matrix view
// (View > Matrix view) and the event-triggered scope view (View > Event-triggered scope view)
// (view/AnalysisLaunch.h).
class CCommandTable;

void RegisterScopeCommands(CCommandTable& table);
