#pragma once
// A host for the benchmarks of the runners: it opens any recording quietly, as the document factory
// does, and keeps it until the runner closes it. Base is the scripted host or one derived from it.
#include <map>
#include <memory>
#include <string>

#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"

template <class Base>
class CQuietOpenHost : public Base {
public:
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        m_Docs[path] = OpenDataDocumentQuietly(path);
        if (opened) *opened = m_Docs[path] != nullptr;
        return m_Docs[path].get();
    }
    void CloseTempDocument(CDataDoc* doc) override
    {
        for (auto it = m_Docs.begin(); it != m_Docs.end(); ++it)
            if (it->second.get() == doc) {
                m_Docs.erase(it);
                return;
            }
    }

private:
    std::map<std::string, std::unique_ptr<CDataDoc>> m_Docs;
};
