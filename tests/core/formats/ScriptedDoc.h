#pragma once
// Reader documents whose file is a scripted one: TDoc's OpenSource hands out a copy of the script
// (TScripted, answering TSource) in place of the file reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

template <class TDoc, class TSource, class TScripted>
class CScriptedDoc : public TDoc {
public:
    explicit CScriptedDoc(const TScripted& script) : m_Script(script) {}

protected:
    std::unique_ptr<TSource> OpenSource(const std::string&) override { return std::make_unique<TScripted>(m_Script); }

private:
    TScripted m_Script;
};

// Opens the script as the document of the (existing, empty) file at path; null when the open failed,
// which leaves no traces behind.
template <class TDoc, class TSource, class TScripted>
std::unique_ptr<TDoc> OpenScriptedDoc(const TScripted& script, const std::string& path)
{
    auto doc = std::make_unique<CScriptedDoc<TDoc, TSource, TScripted>>(script);
    if (!doc->OnOpenDocument(path)) {
        EXPECT_EQ(doc->GetNumTraces(), 0);
        return nullptr;
    }
    return doc;
}
