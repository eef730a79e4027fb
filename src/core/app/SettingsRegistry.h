#pragma once
// CSettingsRegistry: maps the run-time class name stored in settings and batch files ("CGenSmooth")
// to a factory of that operation's settings, so that batch runs can rebuild an operation from a
// file without opening its window.
//
// Each settings class registers itself once, for instance with a CSettingsRegistrar object in its
// own source file. A registrar in a static library only runs when its object file is linked in, so
// whatever creates settings by name (the batch runner) must make sure the registering files are.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"

class CSettingsRegistry {
public:
    using Factory = std::function<std::unique_ptr<CBatchBaseSettings>()>;

    // The program's one registry.
    static CSettingsRegistry& Instance();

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

// Registers T under its own run-time class name when constructed (at static initialisation).
template <typename T> struct CSettingsRegistrar {
    CSettingsRegistrar()
    {
        CSettingsRegistry::Instance().Register(T().GetRuntimeClassName(), [] { return std::make_unique<T>(); });
    }
};
