#pragma once
// Joins the event-editing operations to the program: their settings classes (by run-time class name,
// for settings files and batch lists) and their rows of the event-operation dispatch table.
class CSettingsRegistry;

void RegisterEventEditClasses(CSettingsRegistry& registry);
