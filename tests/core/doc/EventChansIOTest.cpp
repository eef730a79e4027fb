// Event channel files, the event clipboard block, event text and partition files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocTestUtil.h"
#include "app/Globals.h"
#include "doc/EventChans.h"
#include "platform/Archive.h"
#include "support/ScriptedHost.h"

namespace fs = std::filesystem;

namespace {

class EventChansIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("skm-evt-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_set.SetDocument(&m_doc);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    void WriteText(const char* name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string ReadText(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Add(int chan, int start, int end, const char* label = "")
    {
        auto e = std::make_unique<CEventSK>(start, end, 0.5f, 0, 0x00FF00);
        e->SetLabel(label);
        ASSERT_TRUE(m_set.AddEvent(chan, std::move(e)));
    }

    fs::path m_dir;
    CScriptedHost m_host;
    CArrayReader m_doc{0.5};
    CEventChanSet m_set;
};

TEST_F(EventChansIO, EventFileRoundTripReplacesTheTargetsEvents)
{
    Add(2, 10, 20, "a");
    Add(2, 30, 45, "b");
    m_set.GetEvent(2, 1)->SetTag(1);
    CEventChan& src = m_set.GetEventChan(2);
    src.SetName("bursts");
    src.SetDescription("from file");
    src.SetSecondColour(0x00AA00);
    ASSERT_TRUE(m_set.SaveEventChannelFile(Path("c.skmr-evt"), 2));
    // The file starts with the current version word.
    const std::string bytes = ReadText("c.skmr-evt");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8, 48);

    auto loaded = m_set.LoadEventChannelFile(Path("c.skmr-evt"));
    ASSERT_TRUE(loaded);
    CEventChan& target = m_set.GetEventChan(7);
    target.SetColour(0x000080);
    target.SetShown(0);
    target.SetLineWidth(5);
    target.SetDisplayPos(0.33);
    const std::string history = m_set.ApplyLoadedEventChannel(7, *loaded, Path("c.skmr-evt"));
    EXPECT_EQ(history, "Load event channel h (8) from file: " + Path("c.skmr-evt") + "\r\n\r\n");
    EXPECT_TRUE(m_host.messages.empty());   // an empty target asks nothing
    ASSERT_EQ(target.GetNumEvents(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(*target.GetEvent(i), *src.GetEvent(i));
    EXPECT_EQ(target.GetName(), "bursts");
    EXPECT_EQ(target.GetDescription(), "from file");
    EXPECT_EQ(target.GetSecondColour(), 0x00AA00u);
    EXPECT_EQ(target.GetColour(), 0x000080u);   // the target's own
    EXPECT_EQ(target.IsShown(), 0);
    EXPECT_EQ(target.GetLineWidth(), 5);
    EXPECT_DOUBLE_EQ(target.GetDisplayPos(), 0.33);
    EXPECT_EQ(target.GetEdited(), 1);

    // A target holding events asks first: No leaves it, Yes replaces every event.
    auto again = m_set.LoadEventChannelFile(Path("c.skmr-evt"));
    Add(9, 1000, 1001);
    m_host.answers = {IDNO};
    EXPECT_EQ(m_set.ApplyLoadedEventChannel(9, *again, "x"), "");
    EXPECT_EQ(m_host.LastMessage(), "Note: this will overwrite existing events in this channel. Proceed?");
    EXPECT_EQ(m_set.GetNumEvents(9), 1);
    m_host.answers = {IDYES};
    EXPECT_NE(m_set.ApplyLoadedEventChannel(9, *again, "x"), "");
    EXPECT_EQ(m_set.GetNumEvents(9), 2);
    EXPECT_EQ(m_set.GetEventStart(9, 0), 10);

    // A locked target refuses (twice: the reset and the copy) and nothing reports success.
    auto third = m_set.LoadEventChannelFile(Path("c.skmr-evt"));
    m_set.GetEventChan(11).SetLocked(true);
    m_host.messages.clear();
    EXPECT_EQ(m_set.ApplyLoadedEventChannel(11, *third, "x"), "");
    EXPECT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_set.GetNumEvents(11), 0);
}

TEST_F(EventChansIO, OlderAndNewerEventFiles)
{
    {   // Version 13: display position 0.1 for the loaded channel.
        CBytes b;
        b.u16(13).i32(-1).str("v13").u32(0xFF).u32(0xFF0000).i32(0).i32(0);
        b.i32(1).i32(0).i32(9).i32(4).f32(0).f32(0).f32(0).str("");
        b.i32(0);
        WriteText("v13.skmr-evt", std::string(b.b.begin(), b.b.end()));
        auto ch = m_set.LoadEventChannelFile(Path("v13.skmr-evt"));
        ASSERT_TRUE(ch);
        EXPECT_DOUBLE_EQ(ch->GetDisplayPos(), 0.1);
        EXPECT_EQ(ch->GetEventStart(0), 4);
    }
    {   // Version 8: times in ms become samples of this document (0.5 ms).
        CBytes b;
        b.u16(8).i32(-1).str("v8").u32(0xFF).u32(0xFF0000).i32(0).i32(0);
        b.i32(1).i32(0).f32(5.0f).f32(2.0f).f32(0).f32(0).f32(0).str("");
        b.i32(0);
        WriteText("v8.skmr-evt", std::string(b.b.begin(), b.b.end()));
        auto ch = m_set.LoadEventChannelFile(Path("v8.skmr-evt"));
        ASSERT_TRUE(ch);
        EXPECT_EQ(ch->GetEventStart(0), 4);
        EXPECT_EQ(ch->GetEventEnd(0), 10);
    }
    {   // A version above 48 is read in the current layout, without a warning.
        CEventChanSet other;
        other.AddEvent(0, std::make_unique<CEventSK>(3, 4, 0.0f, 0, 0));
        ASSERT_TRUE(other.SaveEventChannelFile(Path("new.skmr-evt"), 0));
        std::string bytes = ReadText("new.skmr-evt");
        bytes[0] = 60;
        WriteText("new.skmr-evt", bytes);
        auto ch = m_set.LoadEventChannelFile(Path("new.skmr-evt"));
        ASSERT_TRUE(ch);
        EXPECT_EQ(ch->GetEventStart(0), 3);
        EXPECT_TRUE(m_host.messages.empty());
    }
    // Missing and short files.
    EXPECT_EQ(m_set.LoadEventChannelFile(Path("none.skmr-evt")), nullptr);
    EXPECT_EQ(m_host.LastMessage(), "Couldn't open file");
    WriteText("short.skmr-evt", std::string("\x30\x00\x00", 3));
    EXPECT_THROW(m_set.LoadEventChannelFile(Path("short.skmr-evt")), CArchiveException);
}

TEST_F(EventChansIO, SavingIntoAMissingFolderFailsCleanly)
{
    Add(0, 1, 2);
    EXPECT_FALSE(m_set.SaveEventChannelFile(Path("no/such/folder/x.skmr-evt"), 0));
    // The message says why: the folder is missing.
    EXPECT_EQ(m_host.LastMessage().rfind("Couldn't open file\n", 0), 0u) << m_host.LastMessage();
    EXPECT_NE(m_host.LastMessage().find("No such file or directory"), std::string::npos) << m_host.LastMessage();
    // A failed save leaves an existing file as it was.
    WriteText("keep.skmr-evt", "old");
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool refused = !m_set.SaveEventChannelFile(Path("keep.skmr-evt"), 0);
    fs::permissions(m_dir, fs::perms::owner_all);
    if (refused) {   // (root may write anyway)
        EXPECT_EQ(ReadText("keep.skmr-evt"), "old");
    }
}

TEST_F(EventChansIO, ClipboardBlockCopyAndPaste)
{
    Add(0, 10, 20, "x");
    Add(0, 30, 40);
    m_set.GetEventChan(0).SetName("src");
    const std::vector<int> list = {0, 4};   // an empty channel in the list too
    const auto block = m_set.CopyEventChannelsBinary(list);
    ASSERT_EQ(block.size(), 4 + m_set.GetEventChan(0).GetBinarySize() + m_set.GetEventChan(4).GetBinarySize());
    EXPECT_EQ(block[0], 2);

    CEventChanSet dst;
    dst.AddEvent(29, std::make_unique<CEventSK>(0, 1, 0.0f, 0, 0));   // the last used channel shows as 30
    dst.SetEventChanName(30, "old ");
    const std::string history = dst.PasteEventChannelsBinary(block.data(), block.size());
    EXPECT_EQ(history, "Paste 2 event channels, starting at 31\r\n\r\n");
    EXPECT_EQ(dst.GetNumEvents(30), 2);
    EXPECT_EQ(dst.GetEventChan(30).GetName(), "old src");
    EXPECT_EQ(dst.GetEvent(30, 0)->GetLabel(), "x");
    EXPECT_EQ(dst.GetNumEvents(31), 0);   // the empty channel took a channel without events

    // Five channels with three left before the last channel: three pasted.
    const auto five = m_set.CopyEventChannelsBinary({0, 0, 0, 0, 0});
    CEventChanSet nearFull;
    nearFull.AddEvent(994, std::make_unique<CEventSK>(0, 1, 0.0f, 0, 0));
    EXPECT_EQ(nearFull.PasteEventChannelsBinary(five.data(), five.size()),
              "Paste 5 event channels, starting at 996\r\n\r\n");
    EXPECT_EQ(m_host.LastMessage(), "Out of empty event channels. Only 3 of 5 channels pasted.");
    EXPECT_EQ(nearFull.GetNumEvents(997), 2);
    EXPECT_EQ(nearFull.GetNumEvents(998), 0);

    // Channel 998 in use: nothing can be pasted.
    CEventChanSet full;
    full.AddEvent(998, std::make_unique<CEventSK>(0, 1, 0.0f, 0, 0));
    EXPECT_EQ(full.PasteEventChannelsBinary(five.data(), five.size()), "");
    EXPECT_EQ(full.GetNumUsedEventChans(), 1);
}

TEST_F(EventChansIO, DamagedClipboardBlocksStopCleanly)
{
    Add(0, 10, 20, "label");
    const auto block = m_set.CopyEventChannelsBinary({0, 0});
    // Every truncation: never a read past the end; whole records before the cut are kept.
    for (std::size_t n = 0; n < block.size(); ++n) {
        CEventChanSet dst;
        m_host.messages.clear();
        dst.PasteEventChannelsBinary(block.data(), n);
        const std::size_t one = 4 + m_set.GetEventChan(0).GetBinarySize();
        EXPECT_EQ(dst.GetNumUsedEventChans(), n >= one ? 1 : 0) << n;
        EXPECT_EQ(m_host.messages.size(), 1u) << n;
    }
    // A count that lies about what follows.
    std::vector<std::uint8_t> lie = block;
    lie[0] = 0xFF;
    lie[1] = 0xFF;
    CEventChanSet dst;
    dst.PasteEventChannelsBinary(lie.data(), lie.size());
    EXPECT_EQ(dst.GetNumUsedEventChans(), 2);
    EXPECT_NE(m_host.LastMessage().find("Only 2 of 65535 channels pasted."), std::string::npos);
}

TEST_F(EventChansIO, EventText)
{
    Add(3, 10, 20, "lab");
    Add(3, 40, 41);
    EXPECT_EQ(m_set.GetEventChanAsText(3), "5.000000\t10.000000\tlab\n20.000000\t20.500000\t\n");

    struct Row {
        const char* text;
        bool ok;
        int start, end;
        const char* label;
    } rows[] = {
        {"10\t20\tlabel", true, 20, 40, "label"},
        {"10\t10", true, 20, 21, ""},            // equal times: a one-sample event
        {"\t\t1.25\t\t2.5\t", true, 3, 5, ""},   // empty pieces skipped; 2.5 samples round away from zero
        {"10\t20\tlab\r", true, 20, 40, "lab\r"},
        {"10", false, 0, 0, ""},
        {"x\t20", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Row& r : rows) {
        auto e = m_set.ParseEventTextRow(r.text);
        ASSERT_EQ(bool(e), r.ok) << r.text;
        if (!e)
            continue;
        EXPECT_EQ(e->GetStart(), r.start) << r.text;
        EXPECT_EQ(e->GetEnd(), r.end) << r.text;
        EXPECT_EQ(e->GetLabel(), r.label) << r.text;
        EXPECT_EQ(e->GetValue(), 0.0f);
    }
}

TEST_F(EventChansIO, TextPasteAndImport)
{
    // Each skipped row's message asks whether the messages of later rows are to be shown (here Yes).
    const std::string kAsk = "\n\nShow a message for each further row that is skipped?";
    Add(0, 1, 2);
    // Three lines: the empty one is not counted, so the off-time error is row 2.
    const int chan = m_set.PasteEventsFromText("10\t20\tlabel\n\n30\t25\n");
    EXPECT_EQ(chan, 1);
    EXPECT_EQ(m_set.GetNumEvents(1), 1);
    EXPECT_EQ(m_set.GetEvent(1, 0)->GetLabel(), "label");
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.LastMessage(),
              "ERROR in text row 2: the Off-time should be later than the On-time.  Skipping." + kAsk);

    m_host.messages.clear();
    EXPECT_EQ(m_set.PasteEventsFromText("nothing here"), -1);
    EXPECT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[0].text, "Incomplete row 1. Skipping." + kAsk);
    EXPECT_EQ(m_host.LastMessage(), "There is a source format error, or no events could be found on the clipboard.");

    // A file read by lines: CR-LF line ends leave no carriage return in the label; empty lines count.
    WriteText("ev.txt", "1\t2\tfirst\r\n\r\n3\t4\r\n\r\n");
    m_host.messages.clear();
    const std::string history = m_set.ImportEventsFromTextFile(Path("ev.txt"));
    EXPECT_EQ(history, "Import events into channel c (3) from file " + Path("ev.txt") + "\r\n\r\n");
    EXPECT_EQ(m_set.GetNumEvents(2), 2);
    EXPECT_EQ(m_set.GetEvent(2, 0)->GetLabel(), "first");
    ASSERT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[0].text, "Incomplete row 2. Skipping." + kAsk);
    EXPECT_EQ(m_host.messages[1].text, "Incomplete row 4. Skipping." + kAsk);
    // No for the first row of a file: its other rows are counted instead.
    WriteText("ev2.txt", "x\n5\t6\n7\n8\t1\n");
    m_host.messages.clear();
    m_host.answers = {IDNO};
    EXPECT_NE(m_set.ImportEventsFromTextFile(Path("ev2.txt")), "");
    ASSERT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[0].text, "Incomplete row 1. Skipping." + kAsk);
    EXPECT_EQ(m_host.messages[1].text, "3 rows were skipped in all.");
    EXPECT_EQ(m_set.GetNumEvents(3), 1);

    EXPECT_EQ(m_set.ImportEventsFromTextFile(Path("missing.txt")), "");
    EXPECT_EQ(m_host.LastMessage(), "Unable to open specified source file.");
}

TEST_F(EventChansIO, TextExport)
{
    EXPECT_FALSE(m_set.ExportEventChanText(0, Path("e.txt")));
    EXPECT_EQ(m_host.LastMessage(), "There are no events in the selected event channel.");
    Add(0, 2, 4, "a");
    ASSERT_TRUE(m_set.ExportEventChanText(0, Path("e.txt")));
    EXPECT_EQ(ReadText("e.txt"), "1.000000\t2.000000\ta\r\n");
}

TEST_F(EventChansIO, PartitionFile)
{
    for (int i = 0; i < 6; ++i)
        Add(0, 10 * i, 10 * i + 5);
    m_set.GetEventChan(0).SetParentTrace(3);
    WriteText("p.txt", "Partition\nfrom the sorter\ncluster numbers\n1\n2\n0\n2\n");
    std::vector<int> values;
    ASSERT_TRUE(m_set.ReadPartitionFile(Path("p.txt"), values));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 0, 2}));
    const int start = m_set.GetPartitionRunStart(2);
    ASSERT_EQ(start, 1);
    m_set.ApplyPartitionValues(0, values, start);
    EXPECT_EQ(m_set.GetNumEvents(1), 1);
    EXPECT_EQ(m_set.GetNumEvents(2), 2);
    EXPECT_EQ(m_set.GetEventStart(2, 0), 10);
    EXPECT_EQ(m_set.GetEventStart(2, 1), 30);
    EXPECT_EQ(m_set.GetNumEvents(0), 6);   // the source stays
    EXPECT_EQ(m_set.GetEventChanParentTrace(1), 3);
    EXPECT_EQ(m_set.GetEventChanParentTrace(2), 3);

    // Reading stops at the first token that is not an integer.
    WriteText("q.txt", "7\n3 4\n5x\n9\n");
    ASSERT_TRUE(m_set.ReadPartitionFile(Path("q.txt"), values));
    EXPECT_EQ(values, (std::vector<int>{7, 3, 4, 5}));

    WriteText("h.txt", "only\nheaders\n");
    EXPECT_FALSE(m_set.ReadPartitionFile(Path("h.txt"), values));
    EXPECT_EQ(m_host.LastMessage(), "No data in partition file");
    EXPECT_FALSE(m_set.ReadPartitionFile(Path("none.txt"), values));
    EXPECT_EQ(m_host.LastMessage(), "Couldn't open input file");

    // More than 10,000 values: asked; Yes goes on, No stops.
    std::string many;
    for (int i = 0; i < 10001; ++i)
        many += "1\n";
    WriteText("many.txt", many);
    m_host.answers = {IDYES};
    EXPECT_TRUE(m_set.ReadPartitionFile(Path("many.txt"), values));
    EXPECT_EQ(m_host.LastMessage(), "The file appears to contain 10001 events. Continue?");
    m_host.answers = {IDNO};
    EXPECT_FALSE(m_set.ReadPartitionFile(Path("many.txt"), values));

    // A run that does not fit is refused.
    EXPECT_EQ(m_set.GetPartitionRunStart(997), -1);
    EXPECT_NE(m_host.LastMessage().find("starts at 4 of 999, but you have selected 997 partition channels"),
              std::string::npos);
}

}   // namespace
