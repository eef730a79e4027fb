#pragma once
// The compact lists users type for traces and event channels ("1-5 7 10-12", "a-c f"): parsers,
// formatters, and the label and validation of one event channel.
// Traces are shown from 1 and held from 0; event channels are held as indices 0 to 998 and shown as
// letters a to z while EventChannelNumber is 26, else as numbers 1 to 999.
// Numbers are separated by any run of ',', ' ', '\t', '-' or ':'; a '-' or ':' between two numbers
// makes a range. Messages go through Host().
#include <span>
#include <string>
#include <vector>

// Values in order of appearance, ranges expanded, values outside min to max dropped.
// A character other than digits and separators is refused with a message; an empty result is refused
// with a message when report is set. Numbers too large for an int count as the largest int.
bool ParseNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report);
// ParseNumberList, then sorted ascending without duplicates.
bool ParseSortedUniqueNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report);
// ParseSortedUniqueNumberList, then every value lowered by 1 (one-based numbers to indices).
bool ParseSortedNumberList(std::vector<int>& out, const std::string& text, int min, int max, bool report);

// Sets flags[n - 1] for each trace number n of text (1 to 128; others dropped silently) and returns
// how many were chosen; 0 after a message when a number exceeds traceCount, or, with adding set,
// when traceCount plus the chosen traces exceed 128; 0 silently when nothing valid was given.
int ParseTraceSelection(int traceCount, const std::string& text, std::span<int, 128> flags, int adding);

// Channel indices from a text starting with a digit (numbers) or a letter a to z (letters); any other
// start gives an empty list. With sort: ascending (and with unique, without duplicates); unique alone
// removes later duplicates in place.
std::vector<int> ParseEventChanList(const std::string& text, bool sort, bool unique, bool report);
// Numbers 1 to 999 lowered to indices 0 to 998; stray characters are reported when report is set and
// then passed over.
std::vector<int> ParseEventChanNumbers(const std::string& text, bool report);
// Letters to indices (a = 0); '-' or ':' between two letters fills in the letters between (upward only).
std::vector<int> ParseLetterList(const std::string& text, bool report);

// Indices 0 1 2 3 4 6 9 10 11 -> "1-5 7 10-12 " (every item followed by one space); empty list -> "".
std::string FormatNumberList(const std::vector<int>& indices);
// The same with letters: 0 1 2 -> "a-c ". An index outside 0 to 25 is shown as its number.
std::string FormatLetterList(const std::vector<int>& indices);

// A channel list as the channel-list edits show it: FormatLetterList in 26-channel mode, else
// FormatNumberList.
std::string ChanListToText(const std::vector<int>& indices);

// Label of one event channel: the letter a + index in 26-channel mode (indices 0 to 25), otherwise
// the number index + 1.
std::string EventChanLabel(int index);

// Exchange of one event channel with the text of an edit. Loading (save false) writes the channel's
// label into text. Saving reads text into channel: one letter a to z in 26-channel mode, a number 1 to
// 999 otherwise; a refused text shows its message, leaves channel alone and gives false.
bool DDX_EventChan(bool save, std::string& text, int& channel);
