#include "app/DocManager.h"

#include <QStringList>
#include <algorithm>

#include "app/FileTypes.h"
#include "platform/Document.h"

namespace {

const char* const kMainView = "CSkelmora";

// The file types in the order of File > Open's list, or of its "All recognised types".
std::vector<const SFileType*> FileTypesBy(int SFileType::*order)
{
    std::vector<const SFileType*> types;
    for (const SFileType& t : FileTypes()) types.push_back(&t);
    std::sort(types.begin(), types.end(), [order](auto* a, auto* b) { return a->*order < b->*order; });
    return types;
}

} // namespace

const std::vector<SDocTemplateSpec>& CDocManager::StandardTemplates()
{
    static const std::vector<SDocTemplateSpec> specs = [] {
        std::vector<SDocTemplateSpec> v;
        for (const SFileType& t : FileTypes())
            if (t.m_TemplateId)
                v.push_back({t.m_TemplateId, t.m_DocClass, kMainView, t.m_FilterName, t.m_Extension, t.m_FileTypeId,
                             t.m_FileTypeName, t.m_DocName});
        // The recording templates, one per acquisition view.
        for (const char* view : {"CDTRefrAcqView", "CDTGenAcqView", "CMicAcqView", "CArdAcqView"})
            v.push_back({854, "CAcqDoc", view, "", "", "", "", "Acquisition"});
        return v;
    }();
    return specs;
}

void CDocManager::RegisterDocClass(const std::string& name, DocCreator create) { m_DocClasses[name] = std::move(create); }

void CDocManager::RegisterViewClass(const std::string& name, ViewCreator create) { m_ViewClasses[name] = std::move(create); }

DocCreator CDocManager::FindDocClass(const std::string& name) const
{
    auto it = m_DocClasses.find(name);
    return it == m_DocClasses.end() ? DocCreator() : it->second;
}

void CDocManager::AddStandardTemplates()
{
    for (const SDocTemplateSpec& spec : StandardTemplates()) AddDocTemplate(spec);
}

CDocTemplate* CDocManager::AddDocTemplate(const SDocTemplateSpec& spec)
{
    DocCreator create = FindDocClass(spec.docClass);
    if (!create) return nullptr;
    auto view = m_ViewClasses.find(spec.viewClass);
    ViewCreator createView = view == m_ViewClasses.end() ? ViewCreator() : view->second;
    // A recording template is nothing without its own view; the main view's templates open their
    // documents in a plain frame until the main view is built in.
    if (!createView && std::string(spec.viewClass) != kMainView) return nullptr;
    m_Templates.push_back(std::make_unique<CDocTemplate>(spec, std::move(create), std::move(createView)));
    return m_Templates.back().get();
}

CDocTemplate* CDocManager::FindTemplateByView(const std::string& viewClass) const
{
    for (const auto& t : m_Templates)
        if (viewClass == t->GetSpec().viewClass) return t.get();
    return nullptr;
}

CDocTemplate* CDocManager::MatchTemplate(const std::string& path) const
{
    for (const auto& t : m_Templates)
        if (t->MatchesExtension(path)) return t.get();
    // No template claims the extension: the first template that opens files takes it.
    for (const auto& t : m_Templates)
        if (t->HasExtension()) return t.get();
    return nullptr;
}

QString CDocManager::GetOpenFilter() const
{
    auto opens = [this](const char* ext) {
        for (const auto& t : m_Templates)
            if (t->HasExtension() && EqualNoCase(t->GetSpec().extension, ext)) return true;
        return false;
    };
    QStringList all;
    for (const SFileType* t : FileTypesBy(&SFileType::m_AllOrder))
        if (opens(t->m_Extension)) all << QStringLiteral("*") + QString::fromLatin1(t->m_Extension);
    if (all.isEmpty()) return {};
    QStringList filters;
    filters << QStringLiteral("All recognised types (%1)").arg(all.join(QLatin1Char(' ')));
    for (const SFileType* t : FileTypesBy(&SFileType::m_OpenOrder)) {
        if (!*t->m_OpenLabel || !opens(t->m_Extension)) continue;
        const QString label = QString::fromLatin1(t->m_OpenLabel);
        const QString pattern = QStringLiteral("*") + QString::fromLatin1(t->m_Extension);
        // The file dialog reads the patterns from the last parentheses of a label.
        filters << (label.contains(QStringLiteral("(") + pattern + QStringLiteral(")"))
                        ? label
                        : QStringLiteral("%1 (%2)").arg(label, pattern));
    }
    return filters.join(QStringLiteral(";;"));
}

std::vector<CDocument*> CDocManager::GetAllDocuments() const
{
    std::vector<CDocument*> docs;
    for (const auto& t : m_Templates)
        for (const auto& d : t->GetDocuments()) docs.push_back(d.get());
    return docs;
}

CDocTemplate* CDocManager::GetTemplateOf(const CDocument* doc) const
{
    if (!doc) return nullptr;
    for (const auto& t : m_Templates)
        if (t->HoldsDocument(doc)) return t.get();
    return nullptr;
}

std::shared_ptr<CDocument> CDocManager::GetShared(const CDocument* doc) const
{
    for (const auto& t : m_Templates)
        for (const auto& d : t->GetDocuments())
            if (d.get() == doc) return d;
    return nullptr;
}

CDocument* CDocManager::FindDocumentSameFile(const std::string& path) const
{
    for (CDocument* d : GetAllDocuments())
        if (IsSameFile(d->GetPathName(), path)) return d;
    return nullptr;
}

CDocument* CDocManager::FindDocumentExact(const std::string& path) const
{
    for (CDocument* d : GetAllDocuments())
        if (d->GetPathName() == path) return d;
    return nullptr;
}

std::shared_ptr<CDocument> CDocManager::RemoveDocument(const CDocument* doc)
{
    CDocTemplate* t = GetTemplateOf(doc);
    return t ? t->RemoveDocument(doc) : nullptr;
}
