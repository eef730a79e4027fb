#pragma once
// File > Save with each of its file calls failing in turn (FileFaults.h): for each errno given and
// each call k of the save, the file is written afresh, opened, changed and saved with call k failing.
// A save reported done must stay done: the next opening keeps the saved file and says nothing of an
// interrupted save. A save reported failed must leave the file as it was, byte for byte, and the
// next opening finds it so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "doc/FloatDoc.h"
#include "support/FileFaults.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

struct cSaveSweepCounts {
    int saved = 0;     // saves reported done (the failed call did not stop them)
    int refused = 0;   // saves reported failed
};

// change(doc) makes the edit; check(doc, saved) tests an opened file against the edit (saved) or the
// file as it was. Stops at the first k past the save's last call.
inline cSaveSweepCounts SweepSaveFaults(const std::string& path, const std::vector<std::uint8_t>& original,
                                        const std::function<void(CFloatDoc&)>& change,
                                        const std::function<void(CFloatDoc&, bool saved)>& check,
                                        const std::vector<int>& errs = {ENOSPC, EIO})
{
    cSaveSweepCounts counts;
    const std::string before(original.begin(), original.end());
    for (const int err : errs) {
        for (int k = 0;; ++k) {
            if (k >= 2000) {
                ADD_FAILURE() << "the save never ended";
                return counts;
            }
            TempDir::WriteAll(path, before);
            CScriptedHost host;
            bool saved = false, injected = false;
            std::string failed;
            {
                CFloatDoc doc;
                if (!doc.OnOpenDocument(path)) {
                    ADD_FAILURE() << "the fixture does not open: " << host.LastMessage();
                    return counts;
                }
                change(doc);
                {
                    CFileFaults faults(k, err);
                    saved = doc.OnFileSave();
                    injected = CFileFaults::Injected();
                    failed = CFileFaults::Failed();
                }
                doc.SetModifiedFlag(false);
                doc.OnCloseDocument();
            }
            if (!injected) {
                EXPECT_TRUE(saved) << host.LastMessage();
                break;
            }
            SCOPED_TRACE(std::string(std::strerror(err)) + " at file call " + std::to_string(k) + " (" + failed + ")");
            ++(saved ? counts.saved : counts.refused);
            if (!saved) {
                EXPECT_FALSE(host.messages.empty()) << "a failed save said nothing";
                EXPECT_TRUE(TempDir::ReadAll(path) == before) << "a failed save changed the file";
            }
            CScriptedHost reopenHost;
            CFloatDoc back;
            if (!back.OnOpenDocument(path)) {
                ADD_FAILURE() << "the file does not open after the save: " << reopenHost.LastMessage();
                continue;
            }
            if (saved) {
                for (const auto& m : reopenHost.messages)
                    EXPECT_EQ(m.text.find("interrupted"), std::string::npos) << m.text;
            }
            check(back, saved);
            back.OnCloseDocument();
            if (!saved) {
                EXPECT_TRUE(TempDir::ReadAll(path) == before) << "the opening after a failed save changed it";
            }
        }
    }
    return counts;
}
