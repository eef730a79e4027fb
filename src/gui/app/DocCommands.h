#pragma once
// The document model's own commands: event channel files and clipboard, trace paste, channel editing,
// episodes, the event waveform export and the document changes that need no other subsystem.
class CCommandTable;

// Registers this subsystem's command table (the program's command list calls it once).
void RegisterDocCommands(CCommandTable& table);
