#pragma once
// This subsystem's named classes, registered once at start-up by RegisterCoreClasses
// (src/core/registry/CoreRegistry.cpp): the settings classes by run-time class name, and the rows of
// the transform dispatch tables that its routines fill.
class CSettingsRegistry;
class CTransformDispatch;

void RegisterTransformSettings(CSettingsRegistry& registry);
void RegisterTransformRoutines(CTransformDispatch& dispatch);
