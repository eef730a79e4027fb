#include "app/DocTemplate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/FileUtils.h"
#include "platform/Document.h"

bool IsSameFile(const std::string& a, const std::string& b)
{
    if (a == b) return !a.empty();
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

CDocTemplate::CDocTemplate(const SDocTemplateSpec& spec, DocCreator createDoc, ViewCreator createView)
    : m_Spec(spec), m_CreateDoc(std::move(createDoc)), m_CreateView(std::move(createView))
{
}

bool CDocTemplate::MatchesExtension(const std::string& path) const
{
    return HasExtension() && EqualNoCase(GetPathExtension(path), m_Spec.extension);
}

QWidget* CDocTemplate::CreateView(CDocument& doc, QWidget* parent) const
{
    return m_CreateView ? m_CreateView(doc, parent) : nullptr;
}

void CDocTemplate::AddDocument(std::shared_ptr<CDocument> doc)
{
    if (doc && !HoldsDocument(doc.get())) m_Docs.push_back(std::move(doc));
}

std::shared_ptr<CDocument> CDocTemplate::RemoveDocument(const CDocument* doc)
{
    auto it = std::find_if(m_Docs.begin(), m_Docs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_Docs.end()) return nullptr;
    std::shared_ptr<CDocument> held = std::move(*it);
    m_Docs.erase(it);
    return held;
}

bool CDocTemplate::HoldsDocument(const CDocument* doc) const
{
    return std::any_of(m_Docs.begin(), m_Docs.end(), [doc](const auto& d) { return d.get() == doc; });
}
