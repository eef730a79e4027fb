/*
 * Builds a table of event parameters as tab-separated text, with a row for each event of the
 * source channel that passes the tag filter and one or more columns for each checked choice.
 * MakeEventList checks the settings, then has a CListBuilder make the header and the rows, and
 * hands each finished line to a sink that can stop the run by returning false. Phases, latencies
 * and counts against the second channel are worked out for the whole file before the first row,
 * the other values row by row. Names stay above their cells only while header and rows go through
 * the choices in the same order.
 */
#include "events/analysis/EventParamList.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "doc/EventFunctions.h"
#include "doc/EventMeasures.h"
#include "platform/Host.h"

namespace {

constexpr const char* kNoEventsText = "There are no events in the selected event channel.";   // string 137
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One choice of the list: its caption, whether it needs the second channel, and the names of the
// columns it fills.
struct SChoiceInfo {
    const char* caption;
    bool secondChan;
    std::array<const char*, 5> columns;   // column names without their tab, null after the last
};

// Indexed by choice code, so the order here must be that of the codes in CEventListSettings. The
// number of names must equal the number of cells written for the choice: "Stats (2 in 1)" has five
// names, and Stats writes five cells.
const SChoiceInfo kChoices[CEventListSettings::kNumChoices] = {
    {"ID", false, {"#ID"}},
    {"On time", false, {"On time"}},
    {"Elapsed on time", false, {"Elap on time"}},
    {"Duration", false, {"Duration"}},
    {"Num samples", false, {"Num samples"}},
    {"Gap duration", false, {"Gap duration"}},
    {"Freq", false, {"Frequency"}},
    {"Interval", false, {"Interval"}},
    {"Duty cycle", false, {"Duty cycle"}},
    {"Var val", false, {"Var val"}},
    {"Phase (1 in 2)", true, {"Phase"}},
    {"Lat (1 from earlier 2)", true, {"Latency"}},
    {"Lat (1 from nearest 2)", true, {"Nearest lat"}},
    {"Lat (1 from paired 2)", true, {"Paired lat"}},
    {"Count (2 in 1)", true, {"Count 2 in 1"}},
    {"Count (2 from 1)", true, {"Count 2 frm 1"}},
    {"Tagged (T/F)", false, {"Tagged (T/F)"}},
    {"Label", false, {"Label"}},
    {"Colour (hex value)", false, {"Colour"}},
    {"Stats (2 in 1)", true, {"Count", "Interval avg", "Interval S.D.", "Dur avg", "Dur S.D."}},
    {"Pk-to-pk amp", false, {"Pk-to-pk amp"}},
    {"Pk-to-pk dur", false, {"Pk-to-pk dur"}},
    {"Maximum val, time", false, {"Max val", "Max val rel t"}},
    {"Minimum val, time", false, {"Min val", "Min val rel t"}},
    {"Normal stats", false, {"Mean", "S.D."}},
    {"Robust stats", false, {"Median", "Robust S.D."}},
    {"Area", false, {"Area"}},
    {"Area re base", false, {"Area re base"}},
    {"Slope", false, {"Slope"}},
    {"RMS", false, {"RMS"}},
    {"Energy (rel)", false, {"rel Energy"}},
    {"Autocorr rhythm info", false, {"Rhythm: idx", "period"}},
    {"PC 1", false, {"PC 1"}},
    {"PC 2", false, {"PC 2"}},
    {"PC 3", false, {"PC 3"}},
};

using S = CEventListSettings;

// Appends printf output to a row.
void Cat(std::string& row, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Cat(std::string& row, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the minimum keeps the append
    // inside the buffer: 300 wanted characters append 255. A negative result, an encoding error,
    // appends nothing.
    if (n > 0) row.append(buffer, std::size_t(std::min(n, int(sizeof buffer) - 1)));
}

// Also takes off the tabs of empty cells at the end, so a row can hold fewer tabs than the header:
// the last event's row with only ID and Interval checked ends after the ID.
void TrimRight(std::string& row)
{
    std::size_t n = row.size();
    while (n > 0 && (row[n - 1] == ' ' || row[n - 1] == '\t' || row[n - 1] == '\r' || row[n - 1] == '\n')) --n;
    row.resize(n);
}

// One value per source event from a vector of the whole-file block's events (events outside the
// block get NaN), so that value i is event i's whatever the block left out.
std::vector<float> PerEvent(const CEventBlock& block, const std::vector<float>& values, int numEvents)
{
    std::vector<float> out(std::size_t(numEvents), kNaN);
    const std::vector<int> list = block.GetEvList1();
    // For 6 events, a block list of 2, 5 and values a, b, the result is NaN, NaN, a, NaN, NaN, b.
    // Both lengths bound the loop, so a shorter value vector leaves the remaining events NaN.
    for (std::size_t k = 0; k < list.size() && k < values.size(); ++k)
        if (list[k] >= 0 && list[k] < numEvents) out[std::size_t(list[k])] = values[k];
    return out;
}

// Makes the header and the rows for one document and one set of settings. It keeps references to
// both, so they must outlive it. Precompute has to run before the first Row, which indexes the
// vectors filled there without a check; Header does not depend on it.
class CListBuilder {
public:
    // Dereferences the source channel at once, so the channel number must have been checked before
    // construction.
    CListBuilder(CDataDoc& doc, const S& s) : m_Doc(doc), m_S(s), m_Chan(*doc.GetEventChan(s.m_SourceChan))
    {
        // Times are handled in ms; the factor 0.001 turns them into seconds for time unit 1.
        m_Scale = s.m_TimeUnit == 1 ? 0.001 : 1.0;
        m_N = m_Chan.GetNumEvents();
        // A negative parent trace stands for all traces of the document.
        if (s.m_ParentTrace >= 0)
            m_Traces = {s.m_ParentTrace};
        else
            for (int t = 0; t < doc.GetNumTraces(); ++t) m_Traces.push_back(t);
    }

    std::string Header() const
    {
        std::string row;
        for (int c = 0; c < S::kFirstTraceChoice; ++c)
            if (m_S.IsChecked(c))
                for (const char* name : kChoices[c].columns)
                    if (name) row += std::string(name) + "\t";
        // With all traces listed, each name carries its 1-based trace number. For two traces,
        // "Maximum val, time" gives Max val (1), Max val rel t (1), Max val (2), Max val rel t
        // (2), the order in which Row writes the cells.
        const bool perTrace = m_S.m_ParentTrace < 0;
        for (int c = S::kFirstTraceChoice; c < S::kPC1; ++c) {
            if (!m_S.IsChecked(c)) continue;
            for (const int t : m_Traces)
                for (const char* name : kChoices[c].columns)
                    if (name) row += perTrace ? StrFormat("%s (%d)\t", name, t + 1) : std::string(name) + "\t";
        }
        // The PC values belong to the event and not to a trace, so they are listed only with a
        // single parent trace; Row applies the same condition.
        if (!perTrace)
            for (int c = S::kPC1; c <= S::kPC3; ++c)
                if (m_S.IsChecked(c)) row += std::string(kChoices[c].columns[0]) + "\t";
        return row;
    }

    // The per-event vectors and counts against the second channel, over the whole file.
    void Precompute()
    {
        const int chan2 = m_S.m_SecondChan;
        const bool block = m_S.IsChecked(S::kPhase) || m_S.IsChecked(S::kLatEarlier) || m_S.IsChecked(S::kLatNearest) ||
                           m_S.IsChecked(S::kLatPaired);
        // The whole-file block is built only when one of the four measures that read it is
        // checked.
        if (block) {
            const CEventBlock b = CEventBlock::WholeFile(m_Doc, m_S.m_SourceChan, chan2, m_S.m_ParentTrace);
            std::vector<float> v;
            v.reserve(std::size_t(m_N));
            if (m_S.IsChecked(S::kPhase)) {
                CalcPhaseInCycles(b, nullptr, v, false);
                m_Phase = PerEvent(b, v, m_N);
            }
            if (m_S.IsChecked(S::kLatEarlier)) {
                // v is shared by the four measures, so it is emptied before each further one;
                // PerEvent has already copied the previous values out.
                v.clear();
                CalcPhaseNear(b, nullptr, v, false);
                m_LatEarlier = PerEvent(b, v, m_N);
            }
            if (m_S.IsChecked(S::kLatNearest)) {
                v.clear();
                CalcLatencyFromNearest(b, v);
                m_LatNearest = PerEvent(b, v, m_N);
            }
            if (m_S.IsChecked(S::kLatPaired)) {
                v.clear();
                CalcLatencyFromPaired(b, v);
                m_LatPaired = PerEvent(b, v, m_N);
            }
        }
        // Each counting loop resumes its channel-2 search where the previous event left it.
        if (m_S.IsChecked(S::kCountIn)) {
            // Events that the tag filter will leave out are counted too, because Row looks the
            // counts up by event index and the search position passes from each event to the next.
            m_CountIn.assign(std::size_t(m_N), 0);
            int from = 0;
            for (int i = 0; i < m_N; ++i) {
                const auto [count, next] = CountEventsInEvent(m_Doc, m_S.m_SourceChan, i, chan2, from);
                m_CountIn[std::size_t(i)] = count;
                from = next;
            }
        }
        if (m_S.IsChecked(S::kCountFrom)) {
            m_CountFrom.assign(std::size_t(m_N), 0);
            int from = 0;
            for (int i = 0; i < m_N; ++i) {
                const auto [count, next] = CountEventsFromEvent(m_Doc, m_S.m_SourceChan, i, chan2, from);
                m_CountFrom[std::size_t(i)] = count;
                from = next;
            }
        }
    }

    // Tag filter 1 lists the tagged events, 2 the untagged ones, and other values list all.
    bool Skip(int i) const
    {
        const bool tagged = m_Chan.GetEventTag(i) != 0;
        return (m_S.m_TagFilter == 1 && !tagged) || (m_S.m_TagFilter == 2 && tagged);
    }

    // Appends the cells of event i, each ended by a tab. The order of the statements is the column
    // order and must follow the choice codes, as Header goes through them by number.
    void Row(int i, std::string& row)
    {
        const CEventSK& ev = *m_Chan.GetEvent(i);
        const int start = ev.GetStart(), end = ev.GetEnd();
        // The last event has no successor, so its gap, frequency, interval and duty cycle are
        // empty cells; the 0 in next is then not used.
        const bool last = i == m_N - 1;
        const int next = last ? 0 : m_Chan.GetEventStart(i + 1);
        const auto time = [this](int samples) { return m_Doc.SampleToTime(samples) * m_Scale; };
        // A NaN becomes an empty cell that still has its tab, so the later columns keep their
        // places.
        const auto value = [&row](float v) {
            if (std::isnan(v))
                row += "\t";
            else
                Cat(row, "%13.4f\t", double(v));
        };
        if (m_S.IsChecked(S::kID)) Cat(row, "%3d\t", i + 1);
        if (m_S.IsChecked(S::kOnTime)) Cat(row, "%13.4f\t", time(start));
        if (m_S.IsChecked(S::kElapsedOnTime)) Cat(row, "%13.4f\t", m_Doc.SampleToElapsedTime(start) * m_Scale);
        if (m_S.IsChecked(S::kDuration)) Cat(row, "%13.4f\t", time(end - start));
        if (m_S.IsChecked(S::kNumSamples)) Cat(row, "%3d\t", end - start);
        // The cast to void gives both arms of the conditional the same type, since Cat returns
        // nothing.
        if (m_S.IsChecked(S::kGap)) last ? void(row += "\t") : Cat(row, "%13.4f\t", time(next - end));
        // The interval is taken in ms whatever the time unit, so the result is in Hz: 50 ms
        // between starts gives 20.
        if (m_S.IsChecked(S::kFreq))
            last ? void(row += "\t") : Cat(row, "%13.4f\t", 1000.0 / m_Doc.SampleToTime(next - start));
        if (m_S.IsChecked(S::kInterval)) last ? void(row += "\t") : Cat(row, "%13.4f\t", time(next - start));
        // Duration over the interval to the next start, a ratio without a unit: 30 samples long
        // with the next start 120 samples on gives 0.25.
        if (m_S.IsChecked(S::kDutyCycle))
            last ? void(row += "\t") : Cat(row, "%13.4f\t", double(float(end - start) / float(next - start)));
        if (m_S.IsChecked(S::kVarVal)) Cat(row, "%13.4f\t", double(ev.GetValue()));
        if (m_S.IsChecked(S::kPhase)) value(m_Phase[std::size_t(i)]);
        if (m_S.IsChecked(S::kLatEarlier)) value(float(m_LatEarlier[std::size_t(i)] * m_Scale));
        if (m_S.IsChecked(S::kLatNearest)) Cat(row, "%13.4f\t", m_LatNearest[std::size_t(i)] * m_Scale);
        if (m_S.IsChecked(S::kLatPaired)) Cat(row, "%13.4f\t", m_LatPaired[std::size_t(i)] * m_Scale);
        if (m_S.IsChecked(S::kCountIn)) Cat(row, "%13d\t", m_CountIn[std::size_t(i)]);
        if (m_S.IsChecked(S::kCountFrom)) Cat(row, "%13d\t", m_CountFrom[std::size_t(i)]);
        if (m_S.IsChecked(S::kTagged)) row += ev.IsTagged() ? "T\t" : "F\t";
        if (m_S.IsChecked(S::kLabel)) row += ev.GetLabel() + "\t";
        if (m_S.IsChecked(S::kColour)) Cat(row, "0x%.6x\t", unsigned(ev.GetColour()));
        if (m_S.IsChecked(S::kStats2In1)) Stats(start, end, row);
        // Choices outside, traces inside, as in Header; swapping the loops would put values under
        // the wrong names.
        for (int c = S::kFirstTraceChoice; c < S::kPC1; ++c)
            if (m_S.IsChecked(c))
                for (const int t : m_Traces) TraceCells(c, i, start, end, t, row);
        // Relies on the three PC codes being consecutive. A channel without extra values gets
        // empty cells.
        if (m_S.m_ParentTrace >= 0)
            for (int k = 0; k < 3; ++k)
                if (m_S.IsChecked(S::kPC1 + k)) {
                    if (m_Chan.HasExtraValues())
                        Cat(row, "%13.4f\t", double(m_Chan.GetExtraValue(i, k)));
                    else
                        row += "\t";
                }
    }

    int NumEvents() const { return m_N; }

private:
    // Second-channel events lying inside the event: their number, interval and duration statistics.
    void Stats(int start, int end, std::string& row) const
    {
        const std::vector<CEventSK*> inside = GetEventsInRange(*m_Doc.GetEventChan(m_S.m_SecondChan), start, end, 0);
        double im = 0.0, isd = -1.0, dm = 0.0, dsd = -1.0;
        GetEventIntervalStats(inside, im, isd);
        GetEventDurationStats(inside, dm, dsd);
        // The statistics are in samples; k converts them to ms and then to the chosen time unit.
        const double k = m_Doc.GetSampleInterval() * m_Scale;
        Cat(row, "%3d\t%13.4lf\t%13.4lf\t%13.4lf\t%13.4lf\t", int(inside.size()), im * k, isd * k, dm * k, dsd * k);
    }

    // Appends the cells of one choice for one trace. Only times are multiplied by m_Scale;
    // amplitudes, areas and the other measures are printed as the measure functions return them.
    void TraceCells(int choice, int i, int start, int end, int t, std::string& row)
    {
        CDataDoc& d = m_Doc;
        switch (choice) {
        case S::kP2PAmp: Cat(row, "%13.4f\t", double(GetEventP2PAmp(d, m_Chan, i, t))); break;
        case S::kP2PDur: Cat(row, "%13.4f\t", double(GetEventP2PDur(d, m_Chan, i, t)) * m_Scale); break;
        case S::kMaxValTime:
        case S::kMinValTime: {
            float v = kNaN;
            const int pos = FindExtremeInRange(d, start, end, t, choice == S::kMaxValTime ? 0 : 1, &v);
            // The time of the extreme counts from the event's start: found at sample 1250 in an
            // event that starts at 1200, it is the time of 50 samples. A negative position,
            // meaning none was found, gives NaN.
            const double rel = pos < 0 ? double(kNaN) : d.SampleToTime(pos - start) * m_Scale;
            Cat(row, "%13.4f\t%.4lf\t", double(v), rel);
            break;
        }
        case S::kNormalStats: {
            const auto [mean, sd] = GetEventTraceMeanSD(d, m_Chan, i, t);
            Cat(row, "%13.4f\t%13.4f\t", mean, sd);
            break;
        }
        case S::kRobustStats: {
            const auto [median, sd] = GetEventTraceMedianRobustSD(d, m_Chan, i, t);
            Cat(row, "%13.4f\t%13.4f\t", median, sd);
            break;
        }
        case S::kArea: Cat(row, "%13.4f\t", double(GetEventArea(d, m_Chan, i, t))); break;
        case S::kAreaReBase: Cat(row, "%13.4f\t", double(GetEventAreaReBase(d, m_Chan, i, t))); break;
        case S::kSlope: Cat(row, "%13.4f\t", double(GetEventSlope(d, m_Chan, i, t))); break;
        case S::kRMS: Cat(row, "%13.4f\t", double(GetEventRMS(d, m_Chan, i, t))); break;
        case S::kEnergy: Cat(row, "%13.4f\t", double(GetEventEnergy(d, m_Chan, i, t))); break;
        case S::kAutoRhythm: {
            const auto [index, lag] = GetEventAutoRhythm(d, m_Chan, i, t, 0);
            // The lag comes back in samples and is converted like the other times.
            Cat(row, "%13.4f\t%13.4lf\t", double(index), d.SampleToTime(lag) * m_Scale);
            break;
        }
        default: break;
        }
    }

    CDataDoc& m_Doc;
    const S& m_S;
    const CEventChan& m_Chan;
    // Factor from ms to the listed time unit.
    double m_Scale = 1.0;
    int m_N = 0;
    // 0-based traces the per-trace choices are listed for.
    std::vector<int> m_Traces;
    // One value per source event, NaN where the block gave none; empty while the choice is not
    // checked.
    std::vector<float> m_Phase, m_LatEarlier, m_LatNearest, m_LatPaired;
    std::vector<int> m_CountIn, m_CountFrom;
};

// Checks the range of the number only; whether the channel holds events is tested separately.
bool ValidChan(int chan)
{
    return chan >= 0 && chan < kMaxEventChans;
}

}   // namespace

CEventListSettings::CEventListSettings()
{
    m_BatchName = "Event list";
    m_HasSecondSource = true;
    m_HasDest = false;
    m_HasParentTrace = true;
    // On time is checked from the start, so fresh settings already give a column.
    m_Choices[kOnTime] = 1;
}

// The table is indexed directly, so choice must lie in 0 .. kNumChoices - 1.
const char* CEventListSettings::ChoiceCaption(int choice)
{
    return kChoices[choice].caption;
}

bool CEventListSettings::ChoiceNeedsSecondChan(int choice)
{
    return kChoices[choice].secondChan;
}

// Looks at checked choices only, so a second channel that is out of range or empty does not matter
// while no checked choice uses it.
bool CEventListSettings::NeedsSecondChan() const
{
    for (int c = 0; c < kNumChoices; ++c)
        if (IsChecked(c) && ChoiceNeedsSecondChan(c)) return true;
    return false;
}

// All checks come before the first call of the sink, so a refused request writes nothing. They
// also come before the builder, which relies on a valid source channel. False means either a
// refusal or a sink that stopped the run, in which case the lines already handed over remain
// written.
bool MakeEventList(CDataDoc& doc, const CEventListSettings& s, const char* rowEnd,
                   const std::function<bool(const std::string&)>& sink)
{
    if (!ValidChan(s.m_SourceChan) || (s.NeedsSecondChan() && !ValidChan(s.m_SecondChan))) {
        AppendProcessError(doc, s.GetBatchName(), "The event channel is not valid.");
        return false;
    }
    // Only the upper end is tested, because a negative parent trace is the choice of all traces.
    if (s.m_ParentTrace >= doc.GetNumTraces()) {
        AppendProcessError(doc, s.GetBatchName(), "The parent trace is not in this file.");
        return false;
    }
    if (doc.GetNumEvents(s.m_SourceChan) == 0 || (s.NeedsSecondChan() && doc.GetNumEvents(s.m_SecondChan) == 0)) {
        Host().MessageBox(kNoEventsText, MB_ICONEXCLAMATION);
        return false;
    }
    CListBuilder list(doc, s);
    std::string row;
    if (s.m_TextHdr) {
        if (!sink("Event parameters: " + GetPathFileName(doc.GetPathName()) + rowEnd)) return false;
        // The header is trimmed like the rows, which takes off the tab after its last name.
        row = list.Header();
        TrimRight(row);
        if (!sink(row + rowEnd)) return false;
    }
    list.Precompute();
    for (int i = 0; i < list.NumEvents(); ++i) {
        if (list.Skip(i)) continue;
        row.clear();
        list.Row(i, row);
        TrimRight(row);
        row += rowEnd;
        if (!sink(row)) return false;
    }
    return true;
}

// The text stays empty when the list is refused, since the result of MakeEventList is not passed
// on.
std::string EventListText(CDataDoc& doc, const CEventListSettings& s)
{
    std::string text;
    MakeEventList(doc, s, "\r\n", [&text](const std::string& row) {
        text += row;
        return true;
    });
    return text;
}

// With a file, the lines go straight to it, ended by a bare line feed. Without one they are
// collected and shown as a report, and only when the whole list was made, so a refused request
// opens no empty report.
bool WriteEventList(CDataDoc& doc, const CEventListSettings& s, CStdioFile* file)
{
    if (file) {
        return MakeEventList(doc, s, "\n", [file](const std::string& row) {
            file->WriteString(row);
            return true;
        });
    }
    std::string text;
    const bool made = MakeEventList(doc, s, "\r\n", [&text](const std::string& row) {
        text += row;
        return true;
    });
    if (made) Host().ShowReport("Results", text);
    return made;
}
