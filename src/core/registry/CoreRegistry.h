#pragma once
// The one table that joins every core subsystem's named classes to the program: the settings
// classes stored by name in settings and batch files, and the routines the transform and
// event-operation runners dispatch to. Called once at start-up (and by tools and tests that run
// batch work without a window); a new subsystem adds its line here.
void RegisterCoreClasses();
