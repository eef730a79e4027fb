#pragma once
// The one table that joins every core subsystem's named classes to the program: the settings
// classes stored by name in settings and batch files (CSettingsRegistry), and the routines the
// transform and event-operation runners dispatch to. Called once at start-up by the program (the
// shell's start) and by every tool and test that runs batch work without a window; calling it again
// does nothing. A new subsystem adds its line in CoreRegistry.cpp.
void RegisterCoreClasses();
