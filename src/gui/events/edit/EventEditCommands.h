#pragma once
// The commands of event editing (event operations, their filter windows, channel show and hide).
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterEventEditCommands(CCommandTable& table);
