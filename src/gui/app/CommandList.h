#pragma once
// The program's command list: every subsystem's command table, registered in one place.
class CCommandTable;
class CShellCommands;

// Registers the shell's commands and those of every subsystem (once, at start-up).
void RegisterProgramCommands(CCommandTable& table, CShellCommands& shell);
