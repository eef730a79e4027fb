#pragma once
// The commands of spike sorting, principal components and spike shapes.
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterSortingCommands(CCommandTable& table);
