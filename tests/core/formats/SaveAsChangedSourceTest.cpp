// Save As (native and text) of a recording whose file another program changed while it is open: it
// never writes a copy holding another file's samples. Changed in place before (overwritten at the same
// size, cut short, appended to) or while the samples are copied, the copy is refused and nothing is
// written; renamed over, the file open here is still the one opened and is copied whole. For the
// program's own files and for a foreign recording (WAV) alike.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "app/Globals.h"
#include "doc/DataDocSaveAs.h"
#include "doc/FloatDoc.h"
#include "formats/FormatRegistry.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"
#include "support/TestWav.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSamples = 50000;

// A native file of one trace, sample i = i % 1000 (what a copy of it must hold).
void WriteNativeSource(const std::string& path)
{
    CFloatDoc doc;
    doc.SetSampleInterval(0.1);
    doc.SetNumTraces(1);
    doc.SetTraceSegments(0, CSegmentList{kSamples});
    CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    for (int i = 0; i < kSamples; ++i) ar << float(i % 1000);
    doc.WriteFloatTail(ar, "source", -1, -1);
    ar.Close();
    file.Close();
}

// The samples of the document's trace 1 as they were written (native: i % 1000; WAV: the sawtooth).
float SourceSample(bool wav, int i)
{
    return wav ? float(i % 200 - 100) : float(i % 1000);
}

// What another program does to the file; every change but the rename keeps the file (its inode).
struct cChange {
    const char* name;
    bool refused;   // the copy must be refused
    std::function<void(const std::string& path)> apply;
};

void OverwriteInPlace(const std::string& path)
{
    std::string bytes = TempDir::ReadAll(path);
    for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    ::usleep(20000);   // a later modification time than the opening's, on any file system
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

const cChange kChanges[] = {
    {"overwritten in place at the same size", true, OverwriteInPlace},
    {"truncated", true, [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
    {"appended to", true, [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; }},
    {"replaced", false,
     [](const std::string& p) {
         std::string other = TempDir::ReadAll(p);
         for (char& c : other) c = char(c ^ 0x33);
         TempDir::WriteAll(p + ".new", other);
         fs::rename(p + ".new", p);
     }},
};

// The change is made at the first read of the source's samples once the save has begun.
std::string g_Source;
std::atomic<bool> g_Changed{false};
int ChangeAtFirstRead(eFileCall call, const std::string& path)
{
    if (call == eFileCall::read && path == g_Source && !g_Changed.exchange(true)) OverwriteInPlace(path);
    return 0;
}

class SaveAsChangedSource : public ::testing::TestWithParam<bool> {   // true: a WAV recording
protected:
    void SetUp() override
    {
        m_Quiet = QuietOpen;
        QuietOpen = 1;
    }
    void TearDown() override { QuietOpen = m_Quiet; }
    std::string WriteSource(const TempDir& dir) const
    {
        const std::string path = dir.File(GetParam() ? "rec.wav" : "rec.skmr-dat");
        if (GetParam())
            WriteTestWav(path, kSamples);
        else
            WriteNativeSource(path);
        return path;
    }
    int m_Quiet = 0;
};

TEST_P(SaveAsChangedSource, ChangedBeforeTheCopyIsRefusedUnlessRenamedOver)
{
    const bool wav = GetParam();
    for (const cChange& change : kChanges) {
        for (const char* ext : {"skmr-dat", "txt"}) {
            SCOPED_TRACE(std::string(change.name) + ", as " + ext);
            CScriptedHost host;
            TempDir dir;
            const std::string source = WriteSource(dir);
            std::unique_ptr<CDataDoc> doc = OpenDataDocument(source);
            ASSERT_TRUE(doc) << host.LastMessage();
            change.apply(source);
            const std::string copy = dir.File(std::string("copy.") + ext);
            SaveAsChosenFile(*doc, copy, ext == std::string("txt") ? kSaveAsTextFilter : kSaveAsNativeFilter, "c");
            EXPECT_EQ(fs::exists(copy), !change.refused);
            if (change.refused) {
                ASSERT_FALSE(host.messages.empty());
                EXPECT_NE(host.LastMessage().find("no longer the ones this document shows"), std::string::npos)
                    << host.LastMessage();
                continue;
            }
            if (ext == std::string("txt")) continue;
            std::unique_ptr<CDataDoc> back = OpenDataDocument(copy);
            ASSERT_TRUE(back) << host.LastMessage();
            back->SetReadPosition(0);
            for (int i = 0; i < kSamples; ++i) ASSERT_EQ(back->GetSample(0), SourceSample(wav, i)) << i;
        }
    }
}

TEST_P(SaveAsChangedSource, ChangedWhileTheSamplesAreCopiedIsRefused)
{
    for (const char* ext : {"skmr-dat", "txt"}) {
        SCOPED_TRACE(ext);
        CScriptedHost host;
        TempDir dir;
        const std::string source = WriteSource(dir);
        std::unique_ptr<CDataDoc> doc = OpenDataDocument(source);
        ASSERT_TRUE(doc) << host.LastMessage();
        const std::string copy = dir.File(std::string("copy.") + ext);
        g_Source = source;
        g_Changed = false;
        SetFileCallHook(ChangeAtFirstRead);
        SaveAsChosenFile(*doc, copy, ext == std::string("txt") ? kSaveAsTextFilter : kSaveAsNativeFilter, "c");
        SetFileCallHook(nullptr);
        EXPECT_TRUE(g_Changed) << "no sample was read from the file";
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{fs::path(source).filename().string()});
        ASSERT_FALSE(host.messages.empty());
        EXPECT_NE(host.LastMessage().find("while they were read"), std::string::npos) << host.LastMessage();
        EXPECT_NE(host.LastMessage().find(source), std::string::npos) << host.LastMessage();
    }
}

INSTANTIATE_TEST_SUITE_P(NativeAndWav, SaveAsChangedSource, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Wav") : std::string("Native"); });

}   // namespace
