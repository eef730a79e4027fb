/*
 * Turns a stretch of recorded trace into a template for event matching, and saves, reloads and
 * logs it with the settings of the search. A capture reads raw samples, with spare bins on both
 * sides, into m_fCaptured, and DeriveTemplate then builds m_fTemplate from them, so a new
 * multiplier needs a new derivation but no new capture. The single-trace class can also fill
 * m_fTemplate directly from a pattern file, an earlier event channel or the mean of the last
 * matches. The multi-trace class captures from the first event of its primary channel; its
 * settings block holds the channel list but no samples, so Capture has to run again after a load.
 */
#include "events/detect/PatternRecognitionSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "app/NumberLists.h"
#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "events/detect/UpsampledTraceReader.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"

const char* const kNeedTemplateText = "You need to define a template before analysing.";
const char* const kTemplateTooShortText = "You need at least 5 data points in the template: make it longer.";
// The %f takes a double, the spare bins multiplied by the sample interval, so the specifier and
// the argument in CaptureFromTimes have to change together.
const char* const kTemplateStartText = "The template must start at least %f ms after the start of the record.";
const char* const kNotTemplateChanText = "Event channel not from Template recognition. Cannot Retrieve parameters.";
const char* const kNoMatchesForAverageText =
    "Analyse the trace before attempting to replace the template with the average";

namespace {

// Both DeriveTemplate methods come through here. The captured samples include the spare bins on
// each side, so spare must be the value the capture was made with. An empty capture gives an empty
// template and never reaches the upsampling.
std::vector<float> TplDerive(const std::vector<float>& captured, int spare, int m)
{
    if (captured.empty()) return {};
    const std::valarray<float> in(captured.data(), captured.size());
    const std::valarray<float> out = UpsampleTrimmed(in, spare, m);
    return std::vector<float>(std::begin(out), std::end(out));
}

// Multipliers 1, 2, 4 ... 32; anything else falls back to 1.
int TplCheckedMult(int m)
{
    // A power of two has a single bit set, so m & (m - 1) is zero for it: 8 & 7 is 0 and 8 is
    // kept, while 12 & 11 is 8 and 12 becomes 1. The range test comes first, which keeps zero and
    // negative values out.
    return m >= 1 && m <= 32 && (m & (m - 1)) == 0 ? m : 1;
}

std::vector<float> TplReadSamples(CDataDoc& doc, int trace, int first, int count)
{
    // A negative count gives an empty vector; converted to size_t unclamped it would ask for an
    // enormous one. The read position must be set before the samples are fetched, and the vector's
    // size tells how many are wanted.
    std::vector<float> v(std::size_t(std::max(0, count)));
    doc.SetReadPosition(first);
    doc.GetNextSamplesVector(v, trace);
    return v;
}

}   // namespace

bool IsTemplateSettingsFile(const std::string& path)
{
    // Only the part from the last dot is compared, so "run.SKMR-CFG" matches. A file named just
    // ".skmr-cfg" does not, because the standard library treats a leading dot as part of the name
    // and reports no extension. The lambda takes unsigned char because std::tolower is undefined
    // for negative values.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".skmr-cfg";
}

// ---------------------------------------------------------------------------------------------------
// Single trace

CPatternRecognitionSettings::CPatternRecognitionSettings()
{
    m_BatchName = "Template";
    m_HasSource = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
}

void CPatternRecognitionSettings::DeriveTemplate()
{
    // The checked multiplier is written back, so the log and the saved settings show the one
    // really used. Deriving starts from the raw capture each time, so repeated changes of the
    // multiplier do not build on each other. Whatever m_fTemplate held before, such as an average,
    // is replaced.
    m_nFreqMult = TplCheckedMult(m_nFreqMult);
    m_fTemplate = TplDerive(m_fCaptured, m_nSpareBins, m_nFreqMult);
}

void CPatternRecognitionSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The raw capture is stored, not the derived template, which loading rebuilds. The fields
        // carry no tags, so their order here must match the reads below exactly, and a change of
        // layout needs a new schema number.
        ar << std::int32_t(3) << std::int32_t(m_fCaptured.size());
        for (float v : m_fCaptured) ar << v;
        ar << std::int32_t(m_nFreqMult) << std::int32_t(m_nSpareBins) << std::int32_t(m_nTemplateLen)
           << std::int32_t(m_nTemplateStart) << m_fPatWin0 << m_fPatWin1 << std::int32_t(m_nEndCursor)
           << std::int32_t(m_nStartCursor) << std::int32_t(m_bGoodnessTrace) << m_fAllowedError
           << std::int32_t(m_nTemplateType) << std::int32_t(m_bTemplateTrace) << std::int32_t(m_nAdaptiveAvg)
           << m_fMinPk2Pk;
        return;
    }
    // With this flag set after the base class has run, none of this block is read and the members
    // below keep their values.
    if (m_LoadMismatch) return;
    const int schema = ar.Get<std::int32_t>();
    // Counts are checked against the bytes left before anything is allocated.
    const auto readFloats = [&ar]() {
        const std::int32_t count = ar.Get<std::int32_t>();
        // The sign is tested before the conversion to unsigned, where -1 would turn into a huge
        // count.
        if (count < 0) throw CArchiveException(CArchiveException::badCount, "Bad template sample count");
        ar.CheckAvailable(std::uint64_t(count), 4);
        std::vector<float> v(static_cast<std::size_t>(count));
        for (float& x : v) x = ar.Get<float>();
        return v;
    };
    // Everything is read into locals and checked before the capture members change, so a bad
    // length leaves the previous capture and template in place.
    if (schema >= 2) {
        std::vector<float> captured = readFloats();
        const int mult = ar.Get<std::int32_t>();
        const int spare = ar.Get<std::int32_t>();
        const int len = ar.Get<std::int32_t>();
        const int start = ar.Get<std::int32_t>();
        // A capture must hold the template plus the spare bins on both sides: length 41 with 10
        // spare bins needs 61 samples. The sum is made in 64 bits because doubling a large stored
        // spare count could overflow an int. An empty capture is accepted with any length that is
        // not negative.
        if (spare < 0 || len < 0 ||
            (!captured.empty() && std::int64_t(len) + 2 * std::int64_t(spare) != std::int64_t(captured.size())))
            throw CArchiveException(CArchiveException::badCount, "Template capture does not match its length");
        m_fCaptured = std::move(captured);
        m_nFreqMult = TplCheckedMult(mult);
        m_nSpareBins = spare;
        m_nTemplateLen = len;
        m_nTemplateStart = start;
        DeriveTemplate();
    } else {
        // Schema 1 holds the finished template, so it is used as read, with no derivation.
        // Multiplier 1 and no spare bins describe such a template, and its length is simply the
        // number of values.
        m_fTemplate = readFloats();
        m_nTemplateLen = int(m_fTemplate.size());
        m_fCaptured.clear();
        m_nFreqMult = 1;
        m_nSpareBins = 0;
    }
    m_fPatWin0 = ar.Get<float>();
    m_fPatWin1 = ar.Get<float>();
    m_nEndCursor = ar.Get<std::int32_t>();
    m_nStartCursor = ar.Get<std::int32_t>();
    m_bGoodnessTrace = ar.Get<std::int32_t>() != 0;
    m_fAllowedError = ar.Get<float>();
    m_fGoodnessOfFit = 100.0f / m_fAllowedError;
    const int type = ar.Get<std::int32_t>();
    // An unknown type falls back to fixed, so a stored 7 becomes kFixed; RetrieveFrom clamps
    // instead and would give kScaled.
    m_nTemplateType = type >= kFixed && type <= kScaled ? type : kFixed;
    m_bTemplateTrace = ar.Get<std::int32_t>() != 0;
    // Limits the average to 1 to 64: a stored 0 becomes 1 and 100 becomes 64.
    m_nAdaptiveAvg = std::clamp(int(ar.Get<std::int32_t>()), 1, 64);
    m_fMinPk2Pk = ar.Get<float>();
}

void CPatternRecognitionSettings::LoadPatternFile(const std::string& path)
{
    CFile file;
    file.Open(path, CFile::modeRead);
    CArchive ar(file, CArchive::load);
    // Builds the exception without throwing it, so each check below reads as a throw with its own
    // reason and the path is added in one place.
    const auto bad = [&path](const std::string& why) {
        return CArchiveException(CArchiveException::badCount, "The pattern file " + path + " is damaged: " + why);
    };
    // The header takes 22 bytes: 2 skipped, then five 4-byte values. Testing this first means the
    // header reads below cannot run out of data.
    if (ar.BytesLeft() < 22) throw bad("it is shorter than its header.");
    ar.Skip(2);
    const int type = ar.Get<std::int32_t>();
    const float error = ar.Get<float>();
    const int length = ar.Get<std::int32_t>();
    const float win0 = ar.Get<float>(), win1 = ar.Get<float>();
    if (type < kFixed || type > kScaled) throw bad("unknown template type.");
    // Written as a negated comparison so that NaN is refused too, since every comparison with NaN
    // is false. It also keeps the division for the goodness of fit away from zero.
    if (!(error > 0.0f) || !std::isfinite(error)) throw bad("the allowed error is not a positive number.");
    if (!std::isfinite(win0) || !std::isfinite(win1)) throw bad("the capture window's times are not numbers.");
    // Runs before the vector is allocated, so a damaged length cannot ask for more memory than the
    // file could fill. A length of 100 needs 400 bytes left; extra bytes after the values are
    // accepted.
    if (length < 1 || ar.BytesLeft() < std::uint64_t(length) * 4)
        throw bad("its template length does not fit the file.");
    std::vector<float> values(static_cast<std::size_t>(length));
    for (float& v : values) {
        v = ar.Get<float>();
        if (!std::isfinite(v)) throw bad("it holds template values that are not numbers.");
    }
    // Members change only from here on, after the last check that can throw. The goodness of fit
    // is the inverse of the allowed error in percent: an error of 25 gives 4.
    m_nTemplateType = type;
    m_fAllowedError = error;
    m_fGoodnessOfFit = 100.0f / error;
    m_nTemplateLen = length;
    m_fPatWin0 = win0;
    m_fPatWin1 = win1;
    m_fTemplate = std::move(values);
}

bool CPatternRecognitionSettings::RetrieveFrom(const CDataDoc& doc, int chan)
{
    const CEventChan* c = doc.GetEventChan(chan);
    // The type is tested before any member is written, so a refused channel leaves the current
    // settings as they were.
    if (!IsTemplateChanType(c->GetType())) {
        Host().MessageBox(kNotTemplateChanText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const CEventChan::cDetection& d = c->GetDetection();
    m_nTemplateLen = d.m_TemplateDefLength;
    m_fTemplate = c->GetTemplate();
    m_nFreqMult = TplCheckedMult(d.m_FreqMult);
    m_nSpareBins = 0;
    m_nTemplateStart = d.m_TemplateStartPos;
    m_DestChan = chan;
    m_ParentTrace = c->GetParentTrace();
    m_nEndCursor = d.m_DefCursorB;
    m_nStartCursor = d.m_DefCursorA;
    m_nAnalysisRgn = std::clamp(d.m_AnalysisRegion, int(kWholeFile), int(kUserTime));
    m_dAnalEnd = d.m_RegionEnd;
    m_dAnalStart = d.m_RegionStart;
    m_fAllowedError = d.m_AllowedError;
    m_nTemplateType = std::clamp(d.m_TemplateMode, int(kFixed), int(kScaled));
    m_fGoodnessOfFit = 100.0f / m_fAllowedError;
    m_fMinPk2Pk = d.m_MinPeakToPeak;
    // The old matches belong to the previous template. With the list empty, TemplateFromAverage
    // refuses until a run has filled it again.
    m_matches.clear();
    m_strCaptureLog = "Template retrieved from event chan " + EventChanName(chan) + "\r\n";
    return true;
}

bool CPatternRecognitionSettings::CaptureFromTimes(CDataDoc& doc, float t0, float t1)
{
    const double dt = doc.GetSampleInterval();
    // Counted in samples: (t1 - t0) / dt + 1 in floating point loses a sample to rounding (4 ms at
    // 0.1 ms gives 40.99999).
    const int len = doc.TimeToSample(t1) - doc.TimeToSample(t0) + 1;
    // Reversed times are caught here as well, since they give a length of 1 or less.
    if (len < 5) {
        Host().MessageBox(kTemplateTooShortText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int start = doc.TimeToSample(t0);
    // The read begins m_nSpareBins samples before the template, and that position must not be
    // negative. With 10 spare bins a start at sample 7 would mean reading from -3, so it is
    // refused; at 0.1 ms per sample the message then asks for 1 ms.
    if (start - m_nSpareBins < 0) {
        Host().MessageBox(StrFormat(kTemplateStartText, m_nSpareBins * dt), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_fPatWin0 = t0;
    m_fPatWin1 = t1;
    m_nTemplateLen = len;
    m_nTemplateStart = start;
    // A template of 41 samples starting at 200 with 10 spare bins reads 61 samples from 190.
    // m_nTemplateLen and m_nTemplateStart describe the template without the spare bins, the
    // relation Serialize checks on loading.
    m_fCaptured = TplReadSamples(doc, m_ParentTrace, start - m_nSpareBins, len + 2 * m_nSpareBins);
    DeriveTemplate();
    m_strCaptureLog = StrFormat("Template of %d bins, captured from trace %d,  from time = %f to %f\r\n", len,
                                m_ParentTrace + 1, m_fPatWin0, m_fPatWin1);
    return true;
}

bool CPatternRecognitionSettings::TemplateFromAverage()
{
    if (m_matches.empty()) {
        Host().MessageBox(kNoMatchesForAverageText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The first match sets the template's length, and the double bound in the loop keeps a match
    // of another length from being read past its end. Summing in double limits the rounding error
    // over many matches.
    std::vector<double> sum(m_matches.front().m_Samples.size(), 0.0);
    for (const CTemplateMatch& r : m_matches)
        for (std::size_t i = 0; i < sum.size() && i < r.m_Samples.size(); ++i) sum[i] += r.m_Samples[i];
    m_fTemplate.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) m_fTemplate[i] = float(sum[i] / double(m_matches.size()));
    m_strCaptureLog = "Template derived from average in event chan " + EventChanName(m_DestChan) + "\r\n";
    return true;
}

std::string CPatternRecognitionSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc) +
                    StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1) +
                    "Destination event channel: " + EventChanName(m_DestChan) + "\r\n" + m_strCaptureLog;
    // The capture text appears in one header only: a second call without a new capture, retrieval
    // or average leaves it out. The member is mutable so that this const method can empty it,
    // which must come after it has been appended above.
    m_strCaptureLog.clear();
    s += "Template type:\t";
    if (m_nTemplateType == kFixed)
        s += "fixed\r\n";
    else if (m_nTemplateType == kAdaptive)
        s += StrFormat("adaptive, average %d\r\n", m_nAdaptiveAvg);
    else
        s += "optimally scaled\r\n";
    s += StrFormat("Frequency multiplier:\t%d\r\n", m_nFreqMult) +
         StrFormat("Allowed error:\t%f\r\n", m_fAllowedError) +
         StrFormat("Goodness-of-fit:\t%f\r\n", m_fGoodnessOfFit) +
         StrFormat("Minimum peak-to-peak:\t%f\r\n", m_fMinPk2Pk) + "\r\n";
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Multi-trace

CMultiTracePatternSettings::CMultiTracePatternSettings()
{
    // No parent trace is asked for here, because each source channel brings its own.
    m_BatchName = "Multi-Trace Template Recognition";
    m_HasSource = false;
    m_HasParentTrace = false;
    m_NeedParentTrace = false;
}

void CMultiTracePatternSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_strSourceChans);
        ar << std::int32_t(m_nFreqMult) << std::int32_t(m_nSpareBins) << m_fSearchSlack << std::int32_t(m_bScaled)
           << m_fMinPk2Pk << m_fAllowedError;
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    // The version number has been read just to move past it; the same layout is expected whatever
    // its value.
    m_strSourceChans = ar.ReadString();
    m_nFreqMult = TplCheckedMult(ar.Get<std::int32_t>());
    // Negative spare bins become 0. For the slack, the order of the arguments matters too:
    // std::max returns its first argument when the comparison fails, so a stored NaN also becomes
    // 0.
    m_nSpareBins = std::max(0, int(ar.Get<std::int32_t>()));
    m_fSearchSlack = std::max(0.0f, ar.Get<float>());
    m_bScaled = ar.Get<std::int32_t>() != 0;
    m_fMinPk2Pk = ar.Get<float>();
    m_fAllowedError = ar.Get<float>();
    m_fGoodnessOfFit = 100.0f / m_fAllowedError;
    // A loaded configuration needs a new capture.
    m_sourceChans.clear();
    // With the channel list emptied, PrimaryChan returns -1 until the next successful Capture.
    m_fCaptured.clear();
    m_fTemplate.clear();
}

bool CMultiTracePatternSettings::Capture(CDataDoc& doc, int primary)
{
    const std::vector<int> chans = ParseEventChanList(m_strSourceChans, false, false, false);
    // Shows the message and returns false, so a failed check can report and leave the method in
    // one statement.
    const auto refuse = [](const std::string& text) {
        Host().MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    if (chans.empty()) return refuse("No event channels specified to define templates");
    // Every listed channel has to pass, not just the primary one, and no member changes until all
    // have. One bad channel therefore leaves the previous capture intact.
    for (int c : chans) {
        if (c < 0 || c >= kMaxEventChans) return refuse("No event channels specified to define templates");
        const std::string name = EventChanName(c);
        const CEventChan* ch = doc.GetEventChan(c);
        if (ch->GetParentTrace() < 0 || ch->GetParentTrace() >= doc.GetNumTraces())
            return refuse(
                StrFormat("All event channels specifying templates must have a parent trace. Channel %s does not.",
                          name.c_str()));
        // Must come before the two checks below, which ask for the duration and start of event 0.
        if (ch->GetNumEvents() == 0)
            return refuse(StrFormat("All event channels specifying templates must have at least one event. Channel %s "
                                    "does not.",
                                    name.c_str()));
        if (ch->GetEventDuration(0) < 5)
            return refuse(StrFormat(
                "You need at least 5 data points in each template. Event 1 in channel %s is shorter.", name.c_str()));
        // Guarantees that the start of the read, event start minus spare bins, is not negative for
        // whichever channel becomes the primary.
        if (ch->GetEventStart(0) < m_nSpareBins)
            return refuse(StrFormat("The templates must start at least %f ms after the start of the record. Channel %s "
                                    "starts earlier.",
                                    m_nSpareBins * doc.GetSampleInterval(), name.c_str()));
    }
    m_sourceChans = chans;
    // The list is known not to be empty, so the upper limit is at least 0, as std::clamp requires.
    // With three channels an index of 5 becomes 2. PrimaryChan uses both this index and
    // m_sourceChans, so both are set before it is called.
    m_nPrimary = std::clamp(primary, 0, int(chans.size()) - 1);
    const CEventChan* p = doc.GetEventChan(PrimaryChan());
    // The first event's duration serves as the template length in samples. An event of 30 samples
    // with 10 spare bins leads to a read of 50.
    m_nTemplateLen = p->GetEventDuration(0);
    m_nTemplateStart = p->GetEventStart(0);
    m_fCaptured =
        TplReadSamples(doc, p->GetParentTrace(), m_nTemplateStart - m_nSpareBins, m_nTemplateLen + 2 * m_nSpareBins);
    DeriveTemplate();
    return true;
}

void CMultiTracePatternSettings::DeriveTemplate()
{
    // Follows the same rule as the single-trace version: the checked multiplier is kept, and
    // without a capture the template becomes empty.
    m_nFreqMult = TplCheckedMult(m_nFreqMult);
    m_fTemplate = TplDerive(m_fCaptured, m_nSpareBins, m_nFreqMult);
}

std::string CMultiTracePatternSettings::GetLogHeader() const
{
    // This is -1 before a capture and after a load; the primary line below then prints an empty
    // name and no channel name is looked up.
    const int primary = PrimaryChan();
    std::string s = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc) +
                    "Destination event channel: " + EventChanName(m_DestChan) + "\r\n" +
                    StrFormat("Template captured from event channels %s\r\n", m_strSourceChans.c_str()) +
                    StrFormat("\tPrimary template: \t%s\r\n", primary >= 0 ? EventChanName(primary).c_str() : "") +
                    StrFormat("Frequency multiplier:\t%d\r\n", m_nFreqMult) +
                    StrFormat("Search slack:\t%f\r\n", m_fSearchSlack) +
                    StrFormat("Optimal scale/offset: \t%s\r\n", m_bScaled ? "true" : "false");
    // The minimum peak-to-peak is logged only when scaling is on.
    if (m_bScaled) s += StrFormat("\tMinimum peak-to-peak:\t%f\r\n", m_fMinPk2Pk);
    s += StrFormat("Allowed error:\t%f\r\n", m_fAllowedError) +
         StrFormat("Goodness-of-fit:\t%f\r\n", m_fGoodnessOfFit) + "\r\n";
    return s;
}
