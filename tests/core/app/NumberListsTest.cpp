/*
 * Checks how number, letter and event-channel lists are read from text and written back, and what
 * the user is told when a text is refused. A CScriptedHost alive during a call collects its
 * message boxes, so the tests can count them and compare text and flags as well as the returned
 * list. The event-channel label and exchange tests also depend on the global EventChannelNumber,
 * which has to be set before the call and put back afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "support/ScriptedHost.h"

namespace {

// These texts are compared whole, so a change of wording in the parsers fails the tests until it
// is repeated here.
constexpr const char* kBadChars = "The list should only contain digits, spaces or hyphens; e.g. \"1-5 7 10-12\".";
constexpr const char* kEmpty = "The list is empty or only contains out-of-range values.";
constexpr const char* kUnrecognised = "The event list contains unrecognized items and may be trunctated.";

// Sets the event-channel mode for one test and puts the former one back.
struct ChannelMode {
    // The initialiser reads the global before the body overwrites it; the other way round the
    // former mode would be lost.
    explicit ChannelMode(int mode) : saved(EventChannelNumber) { EventChannelNumber = mode; }
    ~ChannelMode() { EventChannelNumber = saved; }
    int saved;
};

} // namespace

// Parses with limits 1 to 100 and the last argument false, under which a text that yields no
// numbers still succeeds.
TEST(NumberLists, ParseNumberListGrammar)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    // A hyphen or colon fills an ascending range, but "5-1" gives only its two ends. A hyphen with
    // a number on one side only adds nothing, so "-3" is 3, not minus three. In "1,-3" the hyphen
    // reaches back over the comma to the 1, and "1-3-5" goes on from 3 without repeating it.
    const Case cases[] = {
        {"1-5 7 10-12", {1, 2, 3, 4, 5, 7, 10, 11, 12}},
        {"1-3 7", {1, 2, 3, 7}},
        {"5-1", {5, 1}},
        {"3-", {3}},
        {"-3", {3}},
        {"1:3", {1, 2, 3}},
        {"2,,4", {2, 4}},
        {"1 - 3", {1, 2, 3}},
        {"1,-3", {1, 2, 3}},
        {"1-3-5", {1, 2, 3, 4, 5}},
        {"8\t9", {8, 9}},
        {"0 3 200 50", {3, 50}},           // outside 1 to 100 dropped, order kept
        {"98-103", {98, 99, 100}},
        {"", {}},
    };
    CScriptedHost host;
    for (const Case& c : cases) {
        // The 42 must be gone after the call, which shows that the parser replaces the list and
        // does not append to it.
        std::vector<int> out{42};
        EXPECT_TRUE(ParseNumberList(out, c.text, 1, 100, false)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST(NumberLists, ParseNumberListRefusals)
{
    CScriptedHost host;
    // The 1 must be gone after the first refusal: a refused text leaves an empty list, not the
    // former one.
    std::vector<int> out{1};
    // The plus sign is refused too, although it could open a number elsewhere.
    for (const char* text : {"1;2", "1.5", "a-c", "1 +2"}) {
        host.messages.clear();
        EXPECT_FALSE(ParseNumberList(out, text, 1, 100, false)) << text;
        EXPECT_TRUE(out.empty());
        // ASSERT stops the test here if no message came, since messages[0] would then read past
        // the end.
        ASSERT_EQ(host.messages.size(), 1u) << text;
        EXPECT_EQ(host.messages[0].text, kBadChars);
        EXPECT_EQ(host.messages[0].type, unsigned(MB_OK));
    }
    host.messages.clear();
    // Both numbers lie outside 1 to 100, so nothing is left, and the last argument true turns that
    // into a refusal. It carries the stop icon, unlike the message for bad characters.
    EXPECT_FALSE(ParseNumberList(out, "0 200", 1, 100, true));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, kEmpty);
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONSTOP));
}

TEST(NumberLists, HugeRangesAndNumbersStayBounded)
{
    CScriptedHost host;
    std::vector<int> out;
    // Only the part of the range inside the limits is filled in.
    EXPECT_TRUE(ParseNumberList(out, "1-2000000000", 1, 5, false));
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5}));
    // The lower end is cut as well: 1999999998 is below the limit, so two numbers remain.
    EXPECT_TRUE(ParseNumberList(out, "1999999998-2000000000", 1999999999, INT_MAX, false));
    EXPECT_EQ(out, (std::vector<int>{1999999999, 2000000000}));
    // Numbers beyond the int range count as the largest int.
    EXPECT_TRUE(ParseNumberList(out, "99999999999999999999 3", 1, 10, false));
    EXPECT_EQ(out, (std::vector<int>{3}));
    // The upper end becomes 2147483647, which is also the limit, so the fill has to end on the
    // largest int without stepping past it.
    EXPECT_TRUE(ParseNumberList(out, "2147483646-99999999999", 2147483640, INT_MAX, false));
    EXPECT_EQ(out, (std::vector<int>{2147483646, 2147483647}));
}

TEST(NumberLists, SortedLists)
{
    CScriptedHost host;
    std::vector<int> out;
    EXPECT_TRUE(ParseSortedNumberList(out, "3 1 2 2", 1, 10, true));
    // This parser returns zero-based indices: "3 1 2 2" is sorted, loses its second 2 and is
    // lowered by one to 0 1 2.
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ParseSortedUniqueNumberList(out, "10-12 3 11", 1, 128, true));
    // Here the numbers stay as typed, so mixing up the two sorted parsers shifts a list by one.
    // The 11 already lies in 10-12 and appears once.
    EXPECT_EQ(out, (std::vector<int>{3, 10, 11, 12}));

    EXPECT_FALSE(ParseSortedUniqueNumberList(out, "0 200", 1, 128, true));
    EXPECT_EQ(host.LastMessage(), kEmpty);
    EXPECT_FALSE(ParseSortedUniqueNumberList(out, "1;2", 1, 128, true));
    EXPECT_EQ(host.LastMessage(), kBadChars);
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(NumberLists, TraceSelection)
{
    struct Case {
        int traceCount;
        const char* text;
        int adding;
        int result;
        // Zero-based, so text "2-3" flags 1 and 2.
        std::vector<int> flagged;
        const char* message;   // nullptr: none
    };
    // With 4 traces, 5 is reported as missing, while 200 gives 0 without a message. When adding,
    // the selection counts on top of the existing traces: 126 + 2 = 128 fits, 127 + 2 = 129 does
    // not. That refusal returns 0 with the flags already set, so a caller must go by the result,
    // not the flags.
    const Case cases[] = {
        {4, "2-3", 0, 2, {1, 2}, nullptr},
        {4, "5", 0, 0, {}, "The selected data trace does not exist"},
        {4, "200", 0, 0, {}, nullptr},
        {4, "x", 0, 0, {}, kBadChars},
        {127, "1 2", 1, 0, {0, 1}, "Cannot handle more than 128 traces: process in stages or replace not add traces"},
        {126, "1 2", 1, 2, {0, 1}, nullptr},
        {128, "128", 0, 1, {127}, nullptr},
    };
    for (const Case& c : cases) {
        CScriptedHost host;
        std::array<int, 128> flags;
        // Neither 0 nor 1, so an entry the function fails to write is caught below, also when the
        // selection is refused.
        flags.fill(7);
        EXPECT_EQ(ParseTraceSelection(c.traceCount, c.text, flags, c.adding), c.result) << c.text;
        std::vector<int> flagged;
        for (int i = 0; i < 128; ++i) {
            EXPECT_TRUE(flags[i] == 0 || flags[i] == 1);
            if (flags[i]) flagged.push_back(i);
        }
        EXPECT_EQ(flagged, c.flagged) << c.text;
        if (c.message) {
            ASSERT_EQ(host.messages.size(), 1u) << c.text;
            EXPECT_EQ(host.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(host.messages.empty()) << c.text;
        }
    }
}

TEST(NumberLists, EventChanLists)
{
    // The second argument sorts the result; with the third also true, the repeated 3 in "3 1 3 2"
    // is dropped. Otherwise typed order and repeats stay.
    CScriptedHost host;
    EXPECT_EQ(ParseEventChanList("b-d a", false, false, true), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(ParseEventChanList("b-d a", true, false, true), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ParseEventChanList("3-1 2", false, true, true), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(ParseEventChanList("3-1 2 2", false, false, true), (std::vector<int>{2, 0, 1, 1}));
    EXPECT_EQ(ParseEventChanList("3 1 3 2", true, true, true), (std::vector<int>{0, 1, 2}));
    // The highest channel number is 999, index 998; 1000 is dropped silently, and the huge range
    // below is cut there.
    EXPECT_EQ(ParseEventChanList("1 1000", false, false, true), (std::vector<int>{0}));
    EXPECT_EQ(ParseEventChanList("998-2000000000", false, false, true), (std::vector<int>{997, 998}));
    EXPECT_EQ(ParseEventChanList("d-b", false, false, true), (std::vector<int>{3, 1}));
    EXPECT_EQ(ParseEventChanList("a:c", false, false, true), (std::vector<int>{0, 1, 2}));
    // A leading space, a capital letter or no text at all gives an empty list without a message.
    EXPECT_TRUE(ParseEventChanList(" 1", true, true, true).empty());
    EXPECT_TRUE(ParseEventChanList("A", true, true, true).empty());
    EXPECT_TRUE(ParseEventChanList("", true, true, true).empty());
    EXPECT_TRUE(host.messages.empty());

    // Stray characters are reported once and passed over.
    EXPECT_EQ(ParseEventChanNumbers("1 x 3;5", true), (std::vector<int>{0, 2}));
    // Only 1 and 3 come back, as 0 and 2: the 5 joined on by the semicolon is not in the result.
    // The letter parser below does go on to the c after "a;".
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, kUnrecognised);
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONEXCLAMATION));
    // The capital E is skipped, yet the hyphens around it still join c to e, giving 2 3 4.
    EXPECT_EQ(ParseLetterList("a;c-E-e", true), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(host.messages.size(), 2u);
    // With false the same kind of text is parsed without a report, so the count stays at 2.
    EXPECT_EQ(ParseLetterList("a;c", false), (std::vector<int>{0, 2}));
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(NumberLists, Formatting)
{
    struct Case {
        std::vector<int> indices;
        const char* numbers;
        const char* letters;
    };
    // Three or more rising neighbours become a range, while a pair or a falling run is written out
    // singly. Each item ends in a space, the last one too.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 6, 9, 10, 11}, "1-5 7 10-12 ", "a-e g j-l "},
        {{0, 1}, "1 2 ", "a b "},
        {{0, 1, 2}, "1-3 ", "a-c "},
        {{4}, "5 ", "e "},
        {{3, 2, 1}, "4 3 2 ", "d c b "},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumberList(c.indices), c.numbers);
        EXPECT_EQ(FormatLetterList(c.indices), c.letters);
    }
    // Text and list agree both ways.
    CScriptedHost host;
    std::vector<int> back;
    // The parser has to accept the trailing space and take off the one that formatting added.
    ASSERT_TRUE(ParseSortedNumberList(back, FormatNumberList({0, 1, 2, 3, 4, 6, 9, 10, 11}), 1, 128, true));
    EXPECT_EQ(back, (std::vector<int>{0, 1, 2, 3, 4, 6, 9, 10, 11}));
}

TEST(NumberLists, EventChanLabel)
{
    {
        // The mode chooses letters (26) or numbers (999); the inner scope ends each mode before
        // the next is set.
        ChannelMode mode(26);
        EXPECT_EQ(EventChanLabel(0), "a");
        EXPECT_EQ(EventChanLabel(25), "z");
    }
    {
        ChannelMode mode(999);
        EXPECT_EQ(EventChanLabel(0), "1");
        EXPECT_EQ(EventChanLabel(998), "999");
    }
}

TEST(NumberLists, EventChanExchange)
{
    constexpr const char* kLetterMsg = "Please enter a single character in the range 'a' to 'z'.";
    constexpr const char* kNumberMsg = "Please enter a number character in the range '1' to '999'.";
    struct Case {
        int mode;
        const char* text;
        int channel;   // -1: refused
    };
    // Letter mode takes exactly one lower-case letter. Number mode allows leading zeros, so "007"
    // is channel 6, and a number too long for an int must be refused, not wrapped into range.
    const Case cases[] = {
        {26, "a", 0}, {26, "z", 25}, {26, "A", -1}, {26, "ab", -1}, {26, "", -1}, {26, "1", -1},
        {999, "1", 0}, {999, "999", 998}, {999, "0", -1}, {999, "1000", -1}, {999, "", -1},
        {999, "a", -1}, {999, "-3", -1}, {999, "99999999999999", -1}, {999, "007", 6},
    };
    for (const Case& c : cases) {
        ChannelMode mode(c.mode);
        CScriptedHost host;
        std::string text = c.text;
        // No accepted case yields 500, so it shows both that success writes the channel and that a
        // refusal leaves it alone.
        int channel = 500;
        const bool ok = DDX_EventChan(true, text, channel);
        EXPECT_EQ(ok, c.channel >= 0) << c.mode << " " << c.text;
        if (ok) {
            EXPECT_EQ(channel, c.channel) << c.text;
            EXPECT_TRUE(host.messages.empty());
        } else {
            EXPECT_EQ(channel, 500);
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.mode == 26 ? kLetterMsg : kNumberMsg);
        }
    }
    ChannelMode mode(26);
    std::string text;
    int channel = 3;
    // With false the exchange runs the other way, from channel to text.
    EXPECT_TRUE(DDX_EventChan(false, text, channel));
    EXPECT_EQ(text, "d");
    // Setting the global directly is fine here, because the destructor of mode restores the value
    // saved before the 26.
    EventChannelNumber = 999;
    EXPECT_TRUE(DDX_EventChan(false, text, channel));
    EXPECT_EQ(text, "4");
}
