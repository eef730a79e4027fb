#include "app/SettingsRegistry.h"

CSettingsRegistry& CSettingsRegistry::Instance()
{
    static CSettingsRegistry registry;
    return registry;
}

void CSettingsRegistry::Register(const std::string& className, Factory factory)
{
    m_factories[className] = std::move(factory);
}

bool CSettingsRegistry::Contains(const std::string& className) const
{
    return m_factories.count(className) != 0;
}

std::unique_ptr<CBatchBaseSettings> CSettingsRegistry::Create(const std::string& className) const
{
    const auto it = m_factories.find(className);
    return it == m_factories.end() ? nullptr : it->second();
}

std::unique_ptr<CBatchBaseSettings> CSettingsRegistry::CreateFromFile(const std::string& path) const
{
    auto settings = Create(ReadSettingsClassName(path));
    if (!settings || !LoadSettingsFile(*settings, path) || settings->m_LoadMismatch) return nullptr;
    return settings;
}

std::vector<std::string> CSettingsRegistry::GetClassNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : m_factories) names.push_back(name);
    return names;
}
