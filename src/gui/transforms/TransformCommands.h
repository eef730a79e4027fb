#pragma once
// The commands of the trace transforms (the dialog runs, then the transform runner writes the result).
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterTransformCommands(CCommandTable& table);
