#pragma once
// CDocManager: the document classes and views the program has, its templates in registration order,
// and the documents the templates hold (those the user has open in windows).
//
// A document class joins with one call, RegisterDocClass<CAxonDoc>("CAxonDoc") in
// RegisterDocClasses (DocClasses.cpp); AddStandardTemplates then adds, in the table's order, every
// template whose document class (and, for the recording templates, whose view class) is there.
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DocTemplate.h"

class CDocManager {
public:
    CDocManager() = default;
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    template <class TDoc> void RegisterDocClass(const std::string& name)
    {
        RegisterDocClass(name, [] { return std::unique_ptr<CDocument>(new TDoc); });
    }
    void RegisterDocClass(const std::string& name, DocCreator create);
    void RegisterViewClass(const std::string& name, ViewCreator create);
    // The creator of a registered document class, or an empty function.
    DocCreator FindDocClass(const std::string& name) const;

    // The program's 25 templates in registration order.
    static const std::vector<SDocTemplateSpec>& StandardTemplates();
    // Adds the standard templates whose classes are registered, in order. Call once.
    void AddStandardTemplates();
    // Adds one template; null when its document class is not registered.
    CDocTemplate* AddDocTemplate(const SDocTemplateSpec& spec);

    const std::vector<std::unique_ptr<CDocTemplate>>& GetTemplates() const { return m_Templates; }
    // The template of a recording view ("CMicAcqView" ...), or null.
    CDocTemplate* FindTemplateByView(const std::string& viewClass) const;
    // The template that opens path: the one whose extension it has (without regard to case), else
    // the first template that opens files at all. Null when there is none.
    CDocTemplate* MatchTemplate(const std::string& path) const;
    // File Open's filter, in the file dialog's form: only the types some template opens.
    QString GetOpenFilter() const;

    // Documents held by the templates.
    std::vector<CDocument*> GetAllDocuments() const;
    CDocTemplate* GetTemplateOf(const CDocument* doc) const;
    bool HoldsDocument(const CDocument* doc) const { return GetTemplateOf(doc) != nullptr; }
    std::shared_ptr<CDocument> GetShared(const CDocument* doc) const;
    // The first held document on the same file as path (equal paths, or two names of one file).
    CDocument* FindDocumentSameFile(const std::string& path) const;
    // The first held document whose path equals path exactly.
    CDocument* FindDocumentExact(const std::string& path) const;
    // Takes doc out of its template; the returned pointer keeps it alive until dropped.
    std::shared_ptr<CDocument> RemoveDocument(const CDocument* doc);

private:
    std::map<std::string, DocCreator> m_DocClasses;
    std::map<std::string, ViewCreator> m_ViewClasses;
    std::vector<std::unique_ptr<CDocTemplate>> m_Templates;
};
