#pragma once
// The commands of event analysis.
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterEventAnalysisCommands(CCommandTable& table);
