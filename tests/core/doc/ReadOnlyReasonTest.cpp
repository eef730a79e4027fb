// A native file that could not be opened for writing when it was opened: File > Save says the true
// reason. A lack of permission keeps the read-only message; a disk error or a full disk is tried again
// at the save, which then saves, or says what the system said.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "GeneratedDoc.h"
#include "NativeTestUtil.h"
#include "doc/FloatDoc.h"
#include "support/FileFaults.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

namespace {

// The opens of one file, counted; the one numbered failAt (from 0) fails with err.
struct cOpenFaults {
    static inline std::string path;
    static inline int failAt = -1, opens = 0, err = 0;
    static int Hook(eFileCall call, const std::string& p)
    {
        if (call != eFileCall::open || p != path) return 0;
        return opens++ == failAt ? err : 0;
    }
    cOpenFaults(const std::string& file, int at, int error)
    {
        path = file;
        failAt = at;
        err = error;
        opens = 0;
        SetFileCallHook(&Hook);
    }
    ~cOpenFaults() { SetFileCallHook(nullptr); }
};

std::string WriteNative(const TempDir& dir)
{
    const std::string path = dir.File("rec.skmr-dat");
    CGeneratedDoc doc(1, CSegmentList{5000});
    WriteNativeFile(doc, path);
    return path;
}

}   // namespace

TEST(ReadOnlyReason, FileSaveSaysWhyTheFileCouldNotBeWritten)
{
    const struct {
        int openError;   // of the open for writing when the document was opened
        int saveError;   // of the open for writing at the save (0: it succeeds then)
        bool saved;
        const char* said;   // part of the message
    } cases[] = {
        {EACCES, 0, false, "This file has the ReadOnly property set."},
        {EIO, 0, true, nullptr},
        {ENOSPC, 0, true, nullptr},
        {EIO, EIO, false, "could not be opened for writing"},
        {ENOSPC, ENOSPC, false, "could not be opened for writing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(std::strerror(c.openError)) + " / " + std::to_string(c.saveError));
        CScriptedHost host;
        TempDir dir;
        const std::string path = WriteNative(dir);
        int opensToWrite = 0;
        {
            // The open for writing is the last open of the file when it succeeds.
            CFloatDoc probe;
            cOpenFaults count(path, -1, 0);
            ASSERT_TRUE(probe.OnOpenDocument(path));
            opensToWrite = cOpenFaults::opens - 1;
        }
        CFloatDoc doc;
        {
            cOpenFaults faults(path, opensToWrite, c.openError);
            ASSERT_TRUE(doc.OnOpenDocument(path)) << host.LastMessage();
        }
        doc.SetFileComment("changed here");
        host.messages.clear();
        bool saved = false;
        {
            cOpenFaults faults(path, c.saveError ? 0 : -1, c.saveError);
            saved = doc.OnFileSave();
        }
        EXPECT_EQ(saved, c.saved) << host.LastMessage();
        if (c.said) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_NE(host.LastMessage().find(c.said), std::string::npos) << host.LastMessage();
            if (c.saveError) {
                EXPECT_NE(host.LastMessage().find(std::strerror(c.saveError)), std::string::npos) << host.LastMessage();
                EXPECT_EQ(host.LastMessage().find("ReadOnly"), std::string::npos) << host.LastMessage();
            }
        }
        doc.SetModifiedFlag(false);
        doc.OnCloseDocument();
        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path));
        EXPECT_EQ(back.GetFileComment() == "changed here", c.saved);
    }
}
