#pragma once
// CSettingsRegistry: maps the run-time class name stored in settings and batch files ("CGenSmooth")
// to a factory of that operation's settings, so that batch runs can rebuild an operation from a
// file without opening its window.
//
// Registration is explicit: each core subsystem lists its settings classes in one function, for
// instance
//     void RegisterTransformSettings(CSettingsRegistry& registry)
//     {
//         registry.Add<CGenSmoothSettings>();
//         registry.Add<CNormalizeSettings>();
//     }
// and RegisterCoreClasses() (src/core/registry/CoreRegistry.cpp) calls every such function once at
// start-up. (An object that registers itself from a static library registers nothing unless
// something else pulls its file into the program, so there are none.)
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"

class CSettingsRegistry {
public:
    using Factory = std::function<std::unique_ptr<CBatchBaseSettings>()>;

    // The program's one registry.
    static CSettingsRegistry& Instance();

    // Registers settings class T (default-constructible) under its own run-time class name. Two
    // classes claiming one name is a programming error: std::logic_error names it.
    template <typename T> void Add()
    {
        const std::string name = T().GetRuntimeClassName();
        if (Contains(name)) throw std::logic_error("Settings class " + name + " is registered twice");
        Register(name, [] { return std::make_unique<T>(); });
    }
    // Adds or replaces the factory for a class name.
    void Register(const std::string& className, Factory factory);
    bool Contains(const std::string& className) const;
    // New default settings of that class, or null for a name nobody registered.
    std::unique_ptr<CBatchBaseSettings> Create(const std::string& className) const;
    // The settings named at the head of the file, loaded from it; null when the file cannot be
    // read or names an unregistered class. Archive errors of a damaged file propagate.
    std::unique_ptr<CBatchBaseSettings> CreateFromFile(const std::string& path) const;
    std::vector<std::string> GetClassNames() const;   // sorted

private:
    std::map<std::string, Factory> m_factories;
};
