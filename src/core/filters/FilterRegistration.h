#pragma once
// The filters' settings classes and block routines, registered once at start-up (RegisterCoreClasses).
class CSettingsRegistry;
class CTransformDispatch;

void RegisterFilterSettings(CSettingsRegistry& registry);
void RegisterFilterRoutines(CTransformDispatch& dispatch);
