// The event channel set's exchange with the world outside the document: event channel files, the
// event clipboard block, event text and partition files.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Globals.h"
#include "app/StdioFile.h"
#include "doc/DataDocNativeFile.h"
#include "doc/EventChans.h"
#include "doc/SampleReader.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"

// ---------------------------------------------------------------------------------------------------
// Event channel files

bool CEventChanSet::SaveEventChannelFile(const std::string& path, int chan) const
{
    return WriteWholeFile(path, [&](CArchive& ar) {
        // The archive's version and the number written next come from one constant, so
        // LoadEventChannelFile, which sets its version from that number, reads the record in the
        // layout used here.
        ar.SetLoadVersion(kCurrentFileVersion);
        // The width must stay 16 bits, because loading takes exactly that much before the record.
        ar << std::uint16_t(kCurrentFileVersion);
        // Serialize only reads when loading.
        const_cast<CEventChan&>(GetEventChan(chan)).Serialize(ar);
    });
}

std::unique_ptr<CEventChan> CEventChanSet::LoadEventChannelFile(const std::string& path) const
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return nullptr;
    }
    // The new channel stands apart from the set, so when Serialize throws, the unique_ptr frees it
    // and no channel of the document has changed.
    auto chan = std::make_unique<CEventChan>();
    chan->SetDocument(m_pDoc);
    CArchive ar(file, CArchive::load, 4096);
    // The record takes the layout of the file's own version; the document's version is not touched.
    ar.SetLoadVersion(ar.Get<std::uint16_t>());
    chan->Serialize(ar);
    return chan;
}

std::string CEventChanSet::ApplyLoadedEventChannel(int target, CEventChan& loaded, const std::string& path)
{
    CEventChan& t = GetEventChan(target);
    // An empty target is replaced without a question; any answer but Yes leaves both channels as
    // they are.
    if (t.GetNumEvents() > 0 &&
        Host().MessageBox("Note: this will overwrite existing events in this channel. Proceed?", MB_YESNO) != IDYES)
        return {};
    // This changes the caller's channel: the target's colour is put there first so that Copy does
    // not bring the file's colour with it.
    loaded.SetColour(t.GetColour());
    const bool reset = t.Reset();
    const bool copied = t.Copy(loaded);
    // A locked target that refuses either step gives no history text and is not marked edited.
    if (!reset || !copied)
        return {};
    t.SetEdited(1);
    return StrFormat("Load event channel %s from file: %s\r\n\r\n", EventChanName(target).c_str(), path.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Clipboard block

std::vector<std::uint8_t> CEventChanSet::CopyEventChannelsBinary(const std::vector<int>& chans) const
{
    // Indices outside 0 to 998 are dropped before the count is taken, so the count agrees with the
    // records that follow. An index given twice is written twice.
    std::vector<int> list;
    for (int c : chans)
        if (c >= 0 && c < kNumEventChans)
            list.push_back(c);
    // The first 4 bytes hold the count. WriteBinary is given no limit, so the block is sized
    // beforehand and each channel must write just the bytes that GetBinarySize announced.
    std::size_t size = 4;
    for (int c : list)
        size += GetEventChan(c).GetBinarySize();
    std::vector<std::uint8_t> block(size);
    const std::uint32_t n = std::uint32_t(list.size());
    // The count is stored in the machine's own byte order, and PasteEventChannelsBinary reads it
    // back the same way.
    std::memcpy(block.data(), &n, 4);
    std::size_t pos = 4;
    for (int c : list)
        pos += GetEventChan(c).WriteBinary(block.data() + pos);
    return block;
}

std::string CEventChanSet::PasteEventChannelsBinary(const std::uint8_t* data, std::size_t size)
{
    // Fewer than 4 bytes cannot even hold the count read below.
    if (!data || size < 4) {
        Host().MessageBox("The event channel data on the clipboard are incomplete or damaged.", MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    std::uint32_t n;
    std::memcpy(&n, data, 4);
    // The count comes from the clipboard, so it is limited before the conversion; otherwise a huge
    // value could turn negative and the loop would be passed over without a message.
    const int count = int(std::min<std::uint32_t>(n, INT_MAX));
    // Asked once, before anything is pasted: the answer would move as channels fill up, while
    // record i has to go to start + i.
    const int start = GetNextFreeEventChan();
    std::size_t pos = 4;
    int pasted = 0;
    for (int i = 0; i < count; ++i) {
        // The last channel used is 997: from start 995 three channels fit, and the fourth ends the
        // loop. At that point i equals the number already pasted, which the message shows.
        if (start < 0 || start + i >= kNumEventChans - 1) {
            Host().MessageBox(StrFormat("Out of empty event channels. Only %d of %d channels pasted.", i, count), MB_OK);
            break;
        }
        try {
            // ReadBinary is told how many bytes remain, and its result moves pos to the next
            // record. If it throws, the channels pasted in earlier passes stay.
            pos += GetEventChan(start + i).ReadBinary(data + pos, size - pos);
        } catch (const CArchiveException&) {
            Host().MessageBox(StrFormat("The event channel data on the clipboard are incomplete or damaged. "
                                        "Only %d of %d channels pasted.", i, count),
                              MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        ++pasted;
    }
    // A paste that stopped part of the way still returns an entry, because channels did change.
    if (start < 0 || (pasted == 0 && count > 0))
        return {};
    return StrFormat("Paste %d event channels, starting at %s\r\n\r\n", count, EventChanName(start).c_str());
}

// ---------------------------------------------------------------------------------------------------
// Event text

std::string CEventChanSet::GetEventChanAsText(int chan) const
{
    const CEventChan& ch = GetEventChan(chan);
    std::string text;
    for (int i = 0; i < ch.GetNumEvents(); ++i) {
        const CEventSK& e = *ch.GetEvent(i);
        // With an interval of 0.1, an event from 25 to 40 gives 2.500000 and 4.000000, which
        // ParseEventTextRow divides back to 25 and 40.
        text += StrFormat("%f\t%f\t", e.GetStart() * Interval(), e.GetEnd() * Interval());
        text += e.Label();
        text += '\n';
    }
    return text;
}

std::unique_ptr<CEventSK> CEventChanSet::ParseEventTextRow(const std::string& row) const
{
    std::vector<std::string> pieces;
    std::size_t p = 0;
    // p may equal the row's length after a trailing separator; substr then gives an empty string
    // instead of throwing, and the loop ends.
    while (p <= row.size()) {
        const std::size_t q = row.find_first_of("\t\n", p);
        const std::string piece = row.substr(p, q == std::string::npos ? std::string::npos : q - p);
        // Empty pieces are dropped, so two tabs in a row act as one and a missing field moves the
        // later ones forward.
        if (!piece.empty())
            pieces.push_back(piece);
        if (q == std::string::npos)
            break;
        p = q + 1;
    }
    float on = 0.0f, off = 0.0f;
    // The size test must come first, since it guards both element reads. A number may have text
    // behind it: 12.5ms is read as 12.5, while a row of column titles fails and gives null.
    if (pieces.size() < 2 || std::sscanf(pieces[0].c_str(), "%f", &on) != 1 ||
        std::sscanf(pieces[1].c_str(), "%f", &off) != 1)
        return nullptr;
    const double dt = Interval();
    int start = numerics::RoundToInt(on / dt);
    int end = numerics::RoundToInt(off / dt);
    // Short events can round to a single sample: with an interval of 0.1, the times 2.50 and 2.52
    // both give 25, and the end becomes 26. An end before the start is left for AddTextRow to
    // reject.
    if (end == start)
        end = WrapAdd(start, 1);
    auto ev = std::make_unique<CEventSK>(start, end, 0.0f, 0, 0);
    // The label stops at the next tab, and the pieces after it are ignored.
    if (pieces.size() > 2)
        ev->SetLabel(pieces[2]);
    return ev;
}

// Each row that is skipped shows its message, and the paste or import goes on; the message offers
// to leave out the messages of the rows after it, and then one line at the end says how many rows
// were skipped in all. The choice lasts for the one paste or import.
class CEventChanSet::CSkippedRows {
public:
    void Report(const std::string& text)
    {
        // Counted before the quiet test, so the total in Finish covers rows shown and not shown:
        // two messages followed by five silent rows give 7.
        ++m_Count;
        if (m_bQuiet) return;
        if (Host().MessageBox(text + "\n\nShow a message for each further row that is skipped?", MB_YESNO) == IDNO)
            m_bQuiet = true;
    }
    // The count, when the user left the messages out.
    void Finish() const
    {
        // A user who saw a message for each skipped row gets no total.
        if (!m_bQuiet) return;
        Host().MessageBox(m_Count == 1 ? std::string("1 row was skipped.")
                                       : StrFormat("%d rows were skipped in all.", m_Count),
                          MB_OK);
    }

private:
    int m_Count = 0;
    bool m_bQuiet = false;
};

// One row of event text into chan; returns 1 when an event was added.
int CEventChanSet::AddTextRow(int chan, const std::string& row, int rowNumber, CSkippedRows& skipped)
{
    std::unique_ptr<CEventSK> ev = ParseEventTextRow(row);
    if (!ev) {
        skipped.Report(StrFormat("Incomplete row %d. Skipping.", rowNumber));
        return 0;
    }
    // Equal positions were already widened by one sample in ParseEventTextRow, so an event too
    // short for the sampling is not rejected here.
    if (ev->GetStart() >= ev->GetEnd()) {
        skipped.Report(
            StrFormat("ERROR in text row %d: the Off-time should be later than the On-time.  Skipping.", rowNumber));
        return 0;
    }
    // When the channel refuses the event the result is 0, with no skipped-row message.
    return AddEvent(chan, std::move(ev)) ? 1 : 0;
}

int CEventChanSet::PasteEventsFromText(const std::string& text)
{
    const int chan = GetFirstFreeEventChan();
    if (chan < 0) {
        Host().MessageBox("Every event channel holds events: there is no empty channel to paste into.", MB_OK);
        return -1;
    }
    int row = 0;
    std::size_t p = 0;
    CSkippedRows skipped;
    while (p < text.size()) {
        std::size_t q = text.find('\n', p);
        // The last row may lack a line end; q then stands at the end of the text, and p = q + 1
        // finishes the loop.
        if (q == std::string::npos)
            q = text.size();
        if (q > p)   // empty pieces are skipped and not counted
            AddTextRow(chan, text.substr(p, q - p), ++row, skipped);
        p = q + 1;
    }
    skipped.Finish();
    // The channel was empty at the start, so a count of zero means that no row was accepted.
    if (GetNumEvents(chan) == 0) {
        Host().MessageBox("There is a source format error, or no events could be found on the clipboard.", MB_OK);
        return -1;
    }
    return chan;
}

std::string CEventChanSet::ImportEventsFromTextFile(const std::string& path)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText)) {
        Host().MessageBox("Unable to open specified source file.", MB_OK | MB_ICONSTOP);
        return {};
    }
    const int chan = GetFirstFreeEventChan();
    if (chan < 0) {
        Host().MessageBox("Every event channel holds events: there is no empty channel to import into.", MB_OK);
        return {};
    }
    std::string line;
    // Every line read raises the number, blank ones included, so the messages give the line's
    // place in the file; PasteEventsFromText leaves empty pieces out of its count.
    int row = 0;
    CSkippedRows skipped;
    while (file.ReadString(line)) AddTextRow(chan, line, ++row, skipped);
    file.Close();
    skipped.Finish();
    return StrFormat("Import events into channel %s from file %s\r\n\r\n", EventChanName(chan).c_str(), path.c_str());
}

bool CEventChanSet::ExportEventChanText(int chan, const std::string& path) const
{
    if (GetNumEvents(chan) == 0) {
        Host().MessageBox("There are no events in the selected event channel.", MB_OK);
        return false;
    }
    std::string text;
    // The rows end in a bare newline, so each gets its carriage return here before the file is
    // opened. The temporary string lives until the loop ends.
    for (char c : GetEventChanAsText(chan)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }
    // Close belongs inside the try, because buffered text may reach the disk at that moment and a
    // write error can show up there.
    try {
        file.WriteString(text);
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        Host().MessageBox(e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Partition files

namespace {

bool IsHeaderLine(const std::string& line)
{
    // One character that is neither digit nor white space is enough, so a line with a minus sign
    // or a comma is a header too. An empty line gives false, which is why ReadPartitionFile tests
    // for that first.
    return std::any_of(line.begin(), line.end(), [](char c) {
        // The character functions are undefined for negative values, which a plain char can hold.
        const unsigned char u = static_cast<unsigned char>(c);
        return !std::isdigit(u) && !std::isspace(u);
    });
}

bool IsEmptyLine(const std::string& line)
{
    // all_of is true for an empty range, so a line of length zero and a line of blanks are treated
    // alike.
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Integers from text as a formatted read would take them: stops at the first token that is not one.
void ReadIntegers(const std::string& text, std::vector<int>& out)
{
    const char* p = text.c_str();
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no number, which also happens at the end of the
        // text. The text 3 4 x 5 gives 3 and 4.
        if (end == p)
            return;
        // A value too large for an int is held at the limit instead of wrapping: 3000000000
        // becomes 2147483647.
        out.push_back(int(std::clamp<long>(v, INT_MIN, INT_MAX)));
        p = end;
    }
}

}  // namespace

bool CEventChanSet::ReadPartitionFile(const std::string& path, std::vector<int>& values) const
{
    // Cleared at the start, and again when the user declines, so the list is empty whenever false
    // is returned.
    values.clear();
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText)) {
        Host().MessageBox("Couldn't open input file", MB_OK | MB_ICONSTOP);
        return false;
    }
    std::string line;
    bool data = false;
    // On success the loop leaves the first line of values in line, already taken from the file.
    while (file.ReadString(line)) {
        if (IsEmptyLine(line)) break;   // an empty line before the values: no data
        if (!IsHeaderLine(line)) {
            data = true;
            break;
        }
    }
    if (!data) {
        Host().MessageBox("No data in partition file", MB_OK | MB_ICONSTOP);
        return false;
    }
    // Starts with the line that ended the header loop, or its values would be lost. Later blank
    // lines do not end the data, as ReadIntegers skips white space.
    std::string rest = line;
    while (file.ReadString(line))
        rest += "\n" + line;
    file.Close();
    ReadIntegers(rest, values);
    if (values.empty()) {
        Host().MessageBox("No data in partition file", MB_OK | MB_ICONSTOP);
        return false;
    }
    // Exactly 10000 values pass without a question.
    if (values.size() > 10000 &&
        Host().MessageBox(StrFormat("The file appears to contain %d events. Continue?", int(values.size())),
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        values.clear();
        return false;
    }
    return true;
}

int CEventChanSet::GetPartitionRunStart(int maxValue) const
{
    // One past the highest channel holding events: past the last channel when that one holds events.
    int start = GetNextFreeEventChan();
    if (start < 0) start = kNumEventChans;
    // The sum is 64-bit because maxValue can be as large as an int allows. With start 997, a
    // maxValue of 2 just fits and 3 is refused.
    if (start >= kNumEventChans || std::int64_t(start) + maxValue > kNumEventChans) {
        Host().MessageBox(StrFormat("The first free run of event channels starts at %d of %d, but you have selected "
                                    "%d partition channels. You should free more channels or reduce the "
                                    "partition count.",
                                    start + 1, kNumEventChans, maxValue),
                          MB_OK | MB_ICONSTOP);
        return -1;
    }
    return start;
}

void CEventChanSet::ApplyPartitionValues(int source, const std::vector<int>& values, int start)
{
    const CEventChan& src = GetEventChan(source);
    int maxValue = 0;
    // Looks at the whole list, including numbers beyond the last event, so the run is as wide as
    // the largest number given.
    for (int v : values)
        maxValue = std::max(maxValue, v);
    if (start < 0 || std::int64_t(start) + maxValue > kNumEventChans)
        return;   // GetPartitionRunStart refuses such runs; nothing is written outside the channels
    // When the two lengths differ, the surplus events or numbers are left out.
    const int n = std::min(src.GetNumEvents(), int(values.size()));
    // The numbers count from 1: with start 5, the value 1 goes to channel 5 and 3 to channel 7. An
    // event with 0 or a negative number is not copied, and the source keeps its events.
    for (int i = 0; i < n; ++i)
        if (values[std::size_t(i)] >= 1)
            AddEvent(start + values[std::size_t(i)] - 1, std::make_unique<CEventSK>(*src.GetEvent(i)));
    // Channels whose number no event used get the parent trace and the edited mark too. Without a
    // positive number maxValue is 0 and no channel is touched.
    for (int c = start; c < start + maxValue; ++c)
        SetEventChanParent(c, src.GetParentTrace());
}
