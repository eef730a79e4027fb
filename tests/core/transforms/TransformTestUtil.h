#pragma once
// Helpers of the transform tests: a document whose samples are held in memory, a host that hands
// out documents by path the way the program's document factory does, a document shell that records
// replacements and reopens, and the program-wide values a run touches kept around each test.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "formats/FormatRegistry.h"
#include "platform/Document.h"
#include "platform/UiRequests.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"
#include "transforms/TransformRunner.h"
#include "transforms/TransformSettings.h"

// Traces of samples held in memory; runs as given (gap samples read 0).
class CMemDoc : public CDataDoc {
public:
    CMemDoc(int traces, int samples, double interval, const std::function<float(int, int)>& value,
            const std::vector<int>& runs = {})
    {
        SetSampleInterval(interval);
        SetNumTraces(traces);
        m_Data.assign(std::size_t(traces), std::vector<float>(std::size_t(samples)));
        const std::vector<int> list = runs.empty() ? std::vector<int>{samples} : runs;
        for (int t = 0; t < traces; ++t) SetTraceSegments(t, list);
        SetHasGaps(list.size() > 1);
        for (int t = 0; t < traces; ++t) {
            int pos = 0;
            for (std::size_t r = 0; r < list.size(); ++r) {
                for (int i = 0; i < list[r]; ++i, ++pos)
                    m_Data[std::size_t(t)][std::size_t(pos)] = r % 2 == 0 ? value(t, pos) : 0.0f;
            }
        }
        for (int t = 0; t < traces; ++t) SetTraceInfo(t, "L" + std::to_string(t + 1));
        SetFileComment("comment");
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            std::copy_n(m_Data[std::size_t(t)].begin() + range.start, range.count, CacheRow(t));
        EndCacheBlock();
    }
    std::vector<std::vector<float>> m_Data;
};

// Every sample of every trace of a document, read through its cache.
inline std::vector<std::vector<float>> ReadAllSamples(CDataDoc& doc)
{
    std::vector<std::vector<float>> out(std::size_t(doc.GetNumTraces()));
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        out[std::size_t(t)].resize(std::size_t(doc.GetNumSamples(t)));
        doc.ReadSamples(t, 0, doc.GetNumSamples(t), out[std::size_t(t)].data());
    }
    return out;
}

// A run of s on the recording at path, in place, cancelled at its first poll: it writes nothing, the
// recording stays byte for byte and no message is shown.
inline void ExpectCancelledRunKeepsTheRecording(CScriptedHost& host, CTransformSettings& s, const std::string& path)
{
    const std::string bytes = TempDir::ReadAll(path);
    s.m_WriteNewFile = 0;
    host.progressPolls = 0;
    host.cancelAfterPolls = 1;
    EXPECT_EQ(RunTransform(nullptr, s, {path}), 0);
    host.cancelAfterPolls = -1;
    EXPECT_EQ(TempDir::ReadAll(path), bytes);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
}

// Samples bit for bit (NaN equal to NaN) and every event of every channel.
inline void ExpectSameSamplesAndEvents(CDataDoc& a, CDataDoc& b)
{
    ASSERT_EQ(a.GetNumTraces(), b.GetNumTraces());
    const auto x = ReadAllSamples(a), y = ReadAllSamples(b);
    for (std::size_t t = 0; t < x.size(); ++t) {
        ASSERT_EQ(x[t].size(), y[t].size()) << t;
        for (std::size_t i = 0; i < x[t].size(); ++i)
            ASSERT_TRUE(std::memcmp(&x[t][i], &y[t][i], sizeof(float)) == 0) << "trace " << t << " sample " << i;
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        const CEventChan& p = *a.GetEventChan(c);
        const CEventChan& q = *b.GetEventChan(c);
        ASSERT_EQ(p.GetNumEvents(), q.GetNumEvents()) << "channel " << c;
        for (int e = 0; e < p.GetNumEvents(); ++e) ASSERT_EQ(*p.GetEvent(e), *q.GetEvent(e)) << c << " " << e;
    }
}

// Documents by path: those the "user" has open, else files opened quietly for the caller (native
// files and every foreign format). Records QuietOpen as each open saw it.
class CTransformTestHost : public CScriptedHost {
public:
    std::map<std::string, CDataDoc*> userDocs;
    std::vector<std::unique_ptr<CDataDoc>> temps;
    std::vector<int> quietSeen;
    int opens = 0;

    CDataDoc* FindOpenDocument(const std::string& path) override
    {
        auto it = userDocs.find(path);
        return it == userDocs.end() ? nullptr : it->second;
    }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        quietSeen.push_back(QuietOpen && GapsNoticeSuppressed);
        if (CDataDoc* d = FindOpenDocument(path)) {
            if (opened) *opened = false;
            return d;
        }
        std::unique_ptr<CDataDoc> doc = OpenDataDocument(path);
        if (opened) *opened = doc != nullptr;
        if (!doc) return nullptr;
        ++opens;
        temps.push_back(std::move(doc));
        return temps.back().get();
    }
    void CloseTempDocument(CDataDoc* doc) override
    {
        for (auto it = temps.begin(); it != temps.end(); ++it)
            if (it->get() == doc) {
                temps.erase(it);
                return;
            }
    }
};

// Records what the runner asks of the program around the documents.
class CTestDocShell {
public:
    explicit CTestDocShell(CTransformTestHost& host) : m_Host(host)
    {
        m_Scope.Handle<cOpenDocumentRequest>([this](cOpenDocumentRequest& r) {
            reopened.push_back(r.m_Path);
            return true;
        });
        m_Scope.Handle<cCloseDocumentRequest>([this](cCloseDocumentRequest& r) {
            CloseDocument(r.m_pDoc);
            return true;
        });
        m_Scope.Handle<cRewriteFileRequest>([](cRewriteFileRequest&) { return true; });
    }
    void CloseDocument(CDocument* doc)
    {
        closed.push_back(doc->GetPathName());
        for (auto it = m_Host.userDocs.begin(); it != m_Host.userDocs.end(); ++it)
            if (it->second == doc) {
                m_Host.userDocs.erase(it);
                break;
            }
    }

    std::vector<std::string> reopened, closed;

private:
    CTransformTestHost& m_Host;
    CUiRequestScope m_Scope;
};

// The program-wide values a run reads or changes, put back after each test.
struct CTransformGlobals {
    int quiet = QuietOpen, gaps = GapsNoticeSuppressed, chans = EventChannelNumber;
    std::array<int, 128> rewritten = TraceRewrittenFlags;
    CTransformGlobals()
    {
        RegisterCoreClasses();
        QuietOpen = 0;
        GapsNoticeSuppressed = 0;
        EventChannelNumber = 26;
    }
    ~CTransformGlobals()
    {
        QuietOpen = quiet;
        GapsNoticeSuppressed = gaps;
        EventChannelNumber = chans;
        TraceRewrittenFlags = rewritten;
    }
};

// A native file of doc's samples and settings, written the way the program writes one.
inline void WriteNativeCopy(CDataDoc& doc, const std::string& path)
{
    CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
    CArchive ar(file, CArchive::store);
    CFloatDoc copy(doc);
    // The copy holds the channels in use; the file gets every channel the document has.
    for (int c = 0; c < kMaxEventChans; ++c)
        if (copy.GetEventChan(c)->GetNumEvents() == 0 && doc.GetEventChan(c)->GetNumEvents() > 0)
            copy.GetEventChan(c)->Copy(*doc.GetEventChan(c));
    copy.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    copy.WriteFloatTail(ar, doc.GetFileComment(), -1, -1);
    ar.Close();
    file.Close();
}

// A test that writes a document as in.skmr-dat, runs settings on it into a new file and opens the
// output (null when the run wrote nothing).
class CTransformFileTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell{host};
    TempDir dir;

    std::unique_ptr<CFloatDoc> Run(CDataDoc& doc, CTransformSettings& s)
    {
        const std::string in = dir.File("in.skmr-dat");
        WriteNativeCopy(doc, in);
        std::filesystem::remove(dir.File("in_tr.skmr-dat"));
        s.m_WriteNewFile = 1;
        s.m_Batch = 1;
        if (RunTransform(nullptr, s, {in}) != 1) return nullptr;
        return OpenNativeDataFile(dir.File("in_tr.skmr-dat"));
    }
};
