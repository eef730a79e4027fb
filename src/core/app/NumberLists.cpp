/*
 * Translates between the lists a user types, such as "1-5 7" or "a-d f", and vectors of numbers or
 * zero-based indices. Number lists go through one tokenizer, which cuts values to a given range;
 * the parsers on top of it add character checks, messages, sorting, removal of duplicates and the
 * step from one-based to zero-based. Letter lists have their own reader, since each letter is an
 * item by itself. The formatters go the other way and fold runs into ranges. Whether channels are
 * shown as letters or numbers depends on the global EventChannelNumber, read at each call.
 */
#include "app/NumberLists.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "app/Globals.h"
#include "app/NumberText.h"
#include "platform/Host.h"

namespace {

constexpr const char* kBadCharsText = "The list should only contain digits, spaces or hyphens; e.g. \"1-5 7 10-12\".";
constexpr const char* kEmptyListText = "The list is empty or only contains out-of-range values.";
constexpr const char* kUnrecognisedItemsText = "The event list contains unrecognized items and may be trunctated.";
constexpr int kMaxEventChans = 999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Hyphens count as separators, so a number never carries a sign: "-5" reads as 5. Line breaks are
// not separators and fail the character check.
bool IsSeparator(char c) { return c == '-' || c == ':' || c == ',' || c == ' ' || c == '\t'; }
bool IsRangeMark(char c) { return c == '-' || c == ':'; }

bool OnlyListCharacters(const std::string& text, bool letters)
{
    return std::all_of(text.begin(), text.end(), [letters](char c) {
        return IsSeparator(c) || (letters ? (c >= 'a' && c <= 'z') : IsDigit(c));
    });
}

// The list grammar: tokens are runs of non-separators; a token not starting with a digit is skipped.
// A '-' or ':' between two numbers makes a range. Only values within lo to hi are kept; ranges are
// cut to lo to hi before they are filled in, so a huge range costs nothing.
std::vector<int> ReadNumbers(const std::string& text, int lo, int hi)
{
    std::vector<int> out;
    bool haveLast = false;
    bool range = false;
    long long last = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            // A mark before the first number is ignored. Once set, the range stays pending across
            // blanks and skipped tokens until the next number, so "5 - 8" equals "5-8".
            if (haveLast && IsRangeMark(text[i])) range = true;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        if (!IsDigit(text[start])) continue;
        const int value = ReadDigits(text.substr(start, i - start));
        if (range) {
            // Fills in only the values strictly between the two ends, because the first was added
            // earlier and the second follows below. "5-2" therefore leaves nothing to fill and
            // gives 5, 2. The long long arithmetic keeps the steps by one from overflowing.
            const long long from = std::max<long long>(last + 1, lo);
            const long long to = std::min<long long>(value - 1LL, hi);
            for (long long v = from; v <= to; ++v) out.push_back(int(v));
        }
        if (value >= lo && value <= hi) out.push_back(value);
        // Kept even when the value was out of range, so that it can still open a range: with lo 1,
        // "0-3" drops the 0 but yields 1, 2, 3.
        last = value;
        haveLast = true;
        range = false;
    }
    return out;
}

// Builds one item per index and rewrites the tail as a run grows. Indices 0, 1, 2, 3, 6 as numbers
// go from "1 2" to "1 - 3" to "1 - 4", then "7" is added; the result is "1-4 7 " with a trailing
// blank. A run of two stays as two items, and a repeated or falling index starts a new run.
std::string FormatList(const std::vector<int>& indices, std::string (*itemText)(int))
{
    if (indices.empty()) return {};
    std::vector<std::string> items{itemText(indices[0])};
    int run = 1;
    for (std::size_t i = 1; i < indices.size(); ++i) {
        // Widened before adding, since INT_MAX + 1 would overflow an int.
        if (static_cast<long long>(indices[i]) == static_cast<long long>(indices[i - 1]) + 1) {
            ++run;
            if (run == 2) {
                items.push_back(itemText(indices[i]));
            } else if (run == 3) {
                items.back() = "-";
                items.push_back(itemText(indices[i]));
            } else {
                items.back() = itemText(indices[i]);
            }
        } else {
            run = 1;
            items.push_back(itemText(indices[i]));
        }
    }
    std::string text;
    for (const auto& item : items) text += item + " ";
    for (std::size_t pos = 0; (pos = text.find(" - ", pos)) != std::string::npos;) text.replace(pos, 3, "-");
    return text;
}

std::string NumberText(int index) { return std::to_string(static_cast<long long>(index) + 1); }

std::string LetterText(int index)
{
    // Indices beyond 'z' fall back to their one-based number, so 26 becomes "27".
    if (index >= 0 && index < 26) return std::string(1, char('a' + index));
    return NumberText(index);
}

bool LetterMode() { return EventChannelNumber == 26; }

} // namespace

bool ParseNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report)
{
    out.clear();
    // Wrong characters are reported even when report is false; that flag governs only the
    // empty-list case. Without it, an empty result counts as success, so callers must check for
    // it.
    if (!OnlyListCharacters(text, false)) {
        Host().MessageBox(kBadCharsText, MB_OK);
        return false;
    }
    out = ReadNumbers(text, min, max);
    if (out.empty() && report) {
        Host().MessageBox(kEmptyListText, MB_ICONSTOP);
        return false;
    }
    return true;
}

bool ParseSortedUniqueNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report)
{
    // An empty result has already been refused by ParseNumberList when report is set.
    if (!ParseNumberList(out, text, min, max, report)) return false;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

bool ParseSortedNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report)
{
    if (!ParseSortedUniqueNumberList(out, text, min, max, report)) return false;
    // Turns the one-based numbers into zero-based indices: "5 2 2" within 1 to 128 gives 1, 4.
    // INT_MIN is left alone because lowering it would overflow.
    for (int& v : out)
        if (v > INT_MIN) --v;
    return true;
}

int ParseTraceSelection(int traceCount, const std::string& text, std::span<int, 128> flags, int adding)
{
    std::fill(flags.begin(), flags.end(), 0);
    std::vector<int> numbers;
    // Numbers outside 1 to 128 are dropped silently here, and an empty choice returns 0 without a
    // message.
    if (!ParseSortedUniqueNumberList(numbers, text, 1, 128, false) || numbers.empty()) return 0;
    // The list is sorted, so checking its last number against traceCount covers them all.
    if (numbers.back() > traceCount) {
        Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);
        return 0;
    }
    for (const int n : numbers) flags[std::size_t(n - 1)] = 1;
    const int chosen = int(numbers.size());
    // When traces are added, the chosen ones come on top of the existing ones: 126 traces plus 3
    // chosen make 129 and are refused.
    if (adding && static_cast<long long>(traceCount) + chosen > 128) {
        Host().MessageBox("Cannot handle more than 128 traces: process in stages or replace not add traces",
                          MB_ICONEXCLAMATION);
        return 0;
    }
    return chosen;
}

std::vector<int> ParseEventChanList(const std::string& text, bool sort, bool unique, bool report)
{
    std::vector<int> list;
    if (text.empty()) return list;
    // The first character alone decides how the whole text is read. Anything else in that place,
    // even a blank, gives an empty list without a message.
    if (IsDigit(text[0]))
        list = ParseEventChanNumbers(text, report);
    else if (text[0] >= 'a' && text[0] <= 'z')
        list = ParseLetterList(text, report);
    else
        return list;
    if (sort) {
        std::sort(list.begin(), list.end());
        if (unique) list.erase(std::unique(list.begin(), list.end()), list.end());
    } else if (unique) {
        // Keeps the first occurrence of each index in the order typed: "c a c" gives 2, 0. The set
        // is captured by reference, so copies of the predicate made by the algorithm share it.
        std::unordered_set<int> seen;
        list.erase(std::remove_if(list.begin(), list.end(), [&seen](int v) { return !seen.insert(v).second; }),
                   list.end());
    }
    return list;
}

std::vector<int> ParseEventChanNumbers(const std::string& text, bool report)
{
    // The message is only a warning: reading goes on with whatever can be recognised, and the
    // caller gets no failure result.
    if (report && !OnlyListCharacters(text, false)) Host().MessageBox(kUnrecognisedItemsText, MB_ICONEXCLAMATION);
    std::vector<int> list = ReadNumbers(text, 1, kMaxEventChans);
    for (int& v : list) --v;
    return list;
}

std::vector<int> ParseLetterList(const std::string& text, bool report)
{
    if (report && !OnlyListCharacters(text, true)) Host().MessageBox(kUnrecognisedItemsText, MB_ICONEXCLAMATION);
    std::vector<int> list;
    bool haveLast = false;
    bool range = false;
    int last = 0;
    // Needs no separators, as each letter is an item: "abc" gives 0, 1, 2 and "a-d f" gives 0, 1,
    // 2, 3, 5. Other characters are skipped without ending a pending range, and a falling range
    // such as "d-a" gives just its two ends.
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') {
            const int index = c - 'a';
            if (range)
                for (int v = last + 1; v < index; ++v) list.push_back(v);
            list.push_back(index);
            last = index;
            haveLast = true;
            range = false;
        } else if (haveLast && IsRangeMark(c)) {
            range = true;
        }
    }
    return list;
}

std::string FormatNumberList(const std::vector<int>& indices) { return FormatList(indices, NumberText); }

std::string FormatLetterList(const std::vector<int>& indices) { return FormatList(indices, LetterText); }

std::string ChanListToText(const std::vector<int>& indices)
{
    return LetterMode() ? FormatLetterList(indices) : FormatNumberList(indices);
}

std::string EventChanLabel(int index) { return LetterMode() ? LetterText(index) : NumberText(index); }

// Moves a channel between a dialog's text and its zero-based index: save false fills text from
// channel, save true reads text into channel. On a refused entry channel keeps its old value and
// the result is false.
bool DDX_EventChan(bool save, std::string& text, int& channel)
{
    if (!save) {
        text = EventChanLabel(channel);
        return true;
    }
    const std::string entry = text.substr(0, 128);
    if (LetterMode()) {
        if (entry.size() != 1 || entry[0] < 'a' || entry[0] > 'z') {
            Host().MessageBox("Please enter a single character in the range 'a' to 'z'.", MB_OK);
            return false;
        }
        channel = entry[0] - 'a';
        return true;
    }
    // Text that is not all digits becomes -1 and so fails the same range check as "0"; "1" to
    // "999" give the indices 0 to 998.
    const int index = IsAllDigits(entry) ? ReadDigits(entry) - 1 : -1;
    if (index < 0 || index >= kMaxEventChans) {
        Host().MessageBox("Please enter a number character in the range '1' to '999'.", MB_OK);
        return false;
    }
    channel = index;
    return true;
}
