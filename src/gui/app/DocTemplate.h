#pragma once
// CDocTemplate joins a document class with the child frame and a view, and names the extension it
// opens. The program's 25 templates are rows of one table (CDocManager::StandardTemplates); each
// joins when its document class has been registered with the document manager.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class QWidget;

struct SDocTemplateSpec {
    int resourceId;            // also names the template's menu
    const char* docClass;      // run-time class name of the document
    const char* viewClass;     // "CSkelmora", the main trace view, or a recording view
    const char* filterName;    // "" when the template is never offered for opening
    const char* extension;     // with its dot, "" when none
    const char* fileTypeId;
    const char* fileTypeName;
    const char* docName;       // document and new-file name
};

using DocCreator = std::function<std::unique_ptr<CDocument>()>;
using ViewCreator = std::function<QWidget*(CDocument& doc, QWidget* parent)>;

// Whether two paths name the same file: equal, or two names of one existing file. Paths are
// compared as they are: on this system names that differ in case are different files.
bool IsSameFile(const std::string& a, const std::string& b);
// ASCII comparison without regard to case (extensions).
bool EqualNoCase(const std::string& a, const std::string& b);

class CDocTemplate {
public:
    CDocTemplate(const SDocTemplateSpec& spec, DocCreator createDoc, ViewCreator createView);

    const SDocTemplateSpec& GetSpec() const { return m_Spec; }
    bool HasExtension() const { return m_Spec.extension[0] != '\0'; }
    // Whether path ends in this template's extension, compared without regard to case.
    bool MatchesExtension(const std::string& path) const;

    std::unique_ptr<CDocument> CreateNewDocument() const { return m_CreateDoc(); }
    // The view for a document of this template, or null when its view class is not built in.
    QWidget* CreateView(CDocument& doc, QWidget* parent) const;

    // Documents held by this template, in the order they were added.
    void AddDocument(std::shared_ptr<CDocument> doc);
    std::shared_ptr<CDocument> RemoveDocument(const CDocument* doc);
    const std::vector<std::shared_ptr<CDocument>>& GetDocuments() const { return m_Docs; }
    bool HoldsDocument(const CDocument* doc) const;

private:
    SDocTemplateSpec m_Spec;
    DocCreator m_CreateDoc;
    ViewCreator m_CreateView;
    std::vector<std::shared_ptr<CDocument>> m_Docs;
};
