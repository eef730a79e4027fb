#pragma once
// The commands of event detection.
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterEventDetectCommands(CCommandTable& table);
