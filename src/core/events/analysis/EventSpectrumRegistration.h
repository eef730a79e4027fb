#pragma once
// The event spectrum's settings class and its row of the event-operation runner.
class CSettingsRegistry;

void RegisterEventSpectrum(CSettingsRegistry& registry);
