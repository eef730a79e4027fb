// File > Save in place with every file call failing in turn (no space, an I/O error): a save reported
// done stays done at the next opening, one reported failed leaves the file as it was, byte for byte.
// And the save's journal that cannot be removed: emptied instead (the save stands), or, when it cannot
// be emptied either, the save is undone and reported failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "NativeTestUtil.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "doc/SaveJournal.h"
#include "support/FileFaults.h"
#include "support/SaveFaultSweep.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kInjectedEvents = 3000;

// The edit every save of these tests writes: a comment, a marker and events in channel b.
void InjectedSaveEdit(CFloatDoc& doc)
{
    doc.SetFileComment("changed");
    doc.AddMarker(new CMarker(77.0, "new"));
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < kInjectedEvents; ++i)
        events.push_back(std::make_unique<CEventSK>(2 * i, 2 * i + 1, float(i), i % 2, 0));
    doc.GetEventChan(1)->AddEvents(std::move(events));
}

// The file opened: the edit saved, or the fixture as it was, every sample as written.
void CheckInjectedSave(CFloatDoc& doc, bool saved, const CNativeFixture& fx)
{
    EXPECT_EQ(doc.GetFileComment(), saved ? "changed" : "fixture");
    EXPECT_EQ(doc.GetNumMarkers(), saved ? 2 : 1);
    ASSERT_EQ(doc.GetNumEvents(1), saved ? kInjectedEvents : 0);
    if (saved) {
        for (int i = 0; i < kInjectedEvents; i += 499) EXPECT_EQ(doc.GetEventStart(1, i), 2 * i);
    }
    for (int t = 0; t < fx.traces; ++t) {
        doc.SetReadPosition(0);
        for (int i = 0; i < fx.samples; ++i) ASSERT_EQ(doc.GetSample(t), CNativeFixture::FixtureValue(t, i)) << t;
    }
}

CNativeFixture InjectedSaveFixture()
{
    CNativeFixture fx;
    fx.traces = 3;
    fx.samples = 5000;
    return fx;
}

TEST(SaveErrorInjection, EveryFailedCallOfASaveInPlaceLeavesTheSavedFileOrTheOldOne)
{
    CGlobalsGuard globals;
    TempDir dir;
    const CNativeFixture fx = InjectedSaveFixture();
    const std::string path = dir.File("save.skmr-dat");
    const cSaveSweepCounts counts = SweepSaveFaults(
        path, fx.Build(), InjectedSaveEdit, [&](CFloatDoc& doc, bool saved) { CheckInjectedSave(doc, saved, fx); });
    // Calls before the journal and the writes fail the save; a failed removal is tried again, and a
    // failed sync of the folder loses nothing already on the disk.
    EXPECT_GT(counts.refused, 10);
    EXPECT_GT(counts.saved, 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"save.skmr-dat"});
}

// The journal of a save whose removal fails every time (the I/O error on unlink).
int FailJournalRemovals(eFileCall call, const std::string& path)
{
    const std::string tail = ".skmr-journal";
    const bool journal = path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    return journal && call == eFileCall::remove ? EIO : 0;
}

// Removal and emptying both fail (it can still be read): the journal stays whole.
int FailJournalRemovalsAndOpens(eFileCall call, const std::string& path)
{
    if (FailJournalRemovals(call, path)) return EIO;
    const std::string tail = ".skmr-journal";
    const bool journal = path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    return journal && call == eFileCall::truncate ? EIO : 0;
}

TEST(SaveErrorInjection, AJournalThatCannotBeRemovedIsEmptiedOrTheSaveIsUndoneAndReportedFailed)
{
    CGlobalsGuard globals;
    TempDir dir;
    const CNativeFixture fx = InjectedSaveFixture();
    const std::string path = dir.File("unlink.skmr-dat"), journal = CSaveJournal::PathFor(path);
    const std::vector<std::uint8_t> original = fx.Build();
    for (const bool canEmpty : {true, false}) {
        SCOPED_TRACE(canEmpty ? "emptied" : "neither removed nor emptied");
        WriteBytes(path, original);
        CScriptedHost host;
        bool saved = false;
        {
            CFloatDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(path));
            InjectedSaveEdit(doc);
            SetFileCallHook(canEmpty ? &FailJournalRemovals : &FailJournalRemovalsAndOpens);
            saved = doc.OnFileSave();
            SetFileCallHook(nullptr);
            EXPECT_EQ(doc.IsModified(), !saved);   // a failed save keeps the changes to save again
            if (!saved) {
                ASSERT_FALSE(host.messages.empty());
                const std::string told = host.LastMessage();
                EXPECT_NE(told.find("could not be removed"), std::string::npos) << told;
                EXPECT_NE(told.find(journal), std::string::npos) << told;
                EXPECT_NE(told.find("as it was before this save"), std::string::npos) << told;
                EXPECT_TRUE(TempDir::ReadAll(path) == std::string(original.begin(), original.end()));
                // Saved again once the journal can go: the save stands.
                EXPECT_TRUE(doc.OnFileSave()) << host.LastMessage();
            }
            doc.SetModifiedFlag(false);
        }
        EXPECT_EQ(saved, canEmpty);
        // Emptied, the journal lies there until the next opening removes it without a word.
        EXPECT_EQ(std::filesystem::exists(journal), canEmpty);
        CScriptedHost reopenHost;
        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << reopenHost.LastMessage();
        EXPECT_TRUE(reopenHost.messages.empty()) << reopenHost.LastMessage();
        CheckInjectedSave(back, true, fx);
        EXPECT_FALSE(std::filesystem::exists(journal));
        back.OnCloseDocument();
    }
}

}   // namespace
