#pragma once
// The event analyses' settings classes and their rows in the event-operation runner, registered once
// at start-up (RegisterCoreClasses).
class CSettingsRegistry;

void RegisterEventAnalysisClasses(CSettingsRegistry& registry);
