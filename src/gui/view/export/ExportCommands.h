#pragma once
// The trace view's export commands (File > Write hi-def graphics, video and audio; Edit > Save and
// Copy of the view; View > Set size; the Sound menu), each acting on the active main view.
class CCommandTable;

// Registers them (the program's command list calls it once).
void RegisterViewExportCommands(CCommandTable& table);
