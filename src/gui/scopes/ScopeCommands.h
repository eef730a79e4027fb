#pragma once
// The secondary trace views' part of the program's commands: installs the matrix view's maker
// behind View > Matrix view (view/AnalysisLaunch.h).
class CCommandTable;

void RegisterScopeCommands(CCommandTable& table);
