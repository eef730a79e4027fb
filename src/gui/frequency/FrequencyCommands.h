#pragma once
// The commands of spectral analysis and correlation of traces.
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterSpectralCommands(CCommandTable& table);
