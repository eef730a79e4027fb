/*
 * Copies the events of a source channel whose measure lies strictly inside the limits into a
 * destination channel. RunFilter drives the work: it puts the chosen parent trace on the source,
 * has CalcLimitStats gather the statistics, has UpdateLimits turn them into m_Min and m_Max, and
 * tests each event with PassesLimits. The order matters, because m_HaveStats carries the outcome
 * of the first step to the second, and while it is false the limits stay as they are. Serialize
 * and GetLogHeader store and describe the same settings.
 */
#include "events/edit/EventValueFilterSettings.h"

#include <cstdint>
#include <memory>
#include <valarray>

#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventPCA.h"
#include "doc/EventStats.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventValueFilterSettings::CEventValueFilterSettings()
{
    m_BatchName = "Value filter";
    m_HasParentTrace = true;
    m_HasAppendParams = true;
    m_NeedParentTrace = true;
    // Source and destination may be one channel because RunFilter collects copies of the passing
    // events in a separate result before it writes the destination.
    m_AllowSameSourceDest = true;
}

const std::vector<int>& CEventValueFilterSettings::OfferedMeasures()
{
    static const std::vector<int> codes = {12, 13, 14, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 39, 40, 41, 50, 51};
    return codes;
}

void CEventValueFilterSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and widths here must match the reads below. The leading 1 is read back and
        // discarded.
        ar << std::int32_t(1) << std::int32_t(m_Measure) << m_Min << m_Max << std::int32_t(m_LimitSource)
           << std::int32_t(m_LimitType) << m_MinMult << m_MaxMult << m_LowerPercentile << m_UpperPercentile
           << std::int32_t(m_TagChan);
        ar.WriteString(m_MinTag);
        ar.WriteString(m_MaxTag);
        return;
    }
    // After a mismatch in the base block nothing more is read, and the members of this class keep
    // the values they had.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Measure = ar.Get<std::int32_t>();
    m_Min = ar.Get<float>();
    m_Max = ar.Get<float>();
    m_LimitSource = ar.Get<std::int32_t>();
    m_LimitType = ar.Get<std::int32_t>();
    m_MinMult = ar.Get<float>();
    m_MaxMult = ar.Get<float>();
    m_LowerPercentile = ar.Get<float>();
    m_UpperPercentile = ar.Get<float>();
    const int tag = ar.Get<std::int32_t>();
    // A channel number outside -1 to kMaxEventChans - 1 is ignored and m_TagChan keeps its value,
    // since CalcLimitStats uses it to look up a channel. The number is read from the archive
    // either way, so the strings after it still come from the right place.
    if (tag >= -1 && tag < kMaxEventChans) m_TagChan = tag;
    m_MinTag = ar.ReadString();
    m_MaxTag = ar.ReadString();
}

std::string CEventValueFilterSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader() + "Source event channel: " + EventChanName(m_SourceChan) +
                    "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n" +
                    StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1) +
                    StrFormat("Filter by: %s\r\n\tLimit: ", GetEvParamName(m_Measure).c_str());
    // These are the limits as they stand now. RunFilter asks for this text after UpdateLimits, so
    // a derived limit is logged with the value that was applied.
    if (m_LimitType == kMin) s += StrFormat("Minimum = %f", m_Min);
    else if (m_LimitType == kMax) s += StrFormat("Maximum = %f", m_Max);
    else s += StrFormat("Minimum = %f and maximum = %f", m_Min, m_Max);
    s += "\r\n\tLimit source: ";
    switch (m_LimitSource) {
    case kUserValue: s += "direct value\r\n\t\t"; break;
    case kPercentile:
        s += "value percentile\r\n" +
             StrFormat("\t\tpercentile: on %f, off %f\r\n", m_LowerPercentile, m_UpperPercentile);
        break;
    case kMeanSD: s += "mean +/- s.d. * mult\r\n" + StrFormat("\t\tmult: min %f, max %f\r\n", m_MinMult, m_MaxMult); break;
    case kMedianRobustSD:
        s += "median +/- robust s.d. * mult\r\n" + StrFormat("\t\tmult: min %f, max %f\r\n", m_MinMult, m_MaxMult);
        break;
    default:
        s += "tagged event\r\n\t\tmin tag: " + m_MinTag + ", id " + EventChanName(m_TagChan) + "\tmax tag: " + m_MaxTag +
             ", id " + EventChanName(m_TagChan) + "\r\n";
        break;
    }
    return s + "\r\n";
}

bool CEventValueFilterSettings::CalcLimitStats(CDataDoc& doc)
{
    // Cleared first, so that an early return below makes UpdateLimits keep the present limits
    // instead of applying statistics of an earlier run.
    m_HaveStats = false;
    if (m_LimitSource == kUserValue) return true;
    if (m_LimitSource == kTaggedEvent) {
        if (m_TagChan < 0 || doc.GetNumEvents(m_TagChan) == 0) {
            AppendProcessError(doc, m_BatchName,
                               "Attempted to calculate statistics from an event channel with no events. 'User value' "
                               "used instead.");
            return true;
        }
        const CEventChan& tags = *doc.GetEventChan(m_TagChan);
        // Gives the index of the first event with this label, or 0 when there is none. Index 0
        // exists because an empty tag channel has already been turned away.
        auto findTag = [&](const std::string& tag, bool used) {
            for (int i = 0; i < tags.GetNumEvents(); ++i)
                if (tags.GetEvent(i)->Label() == tag) return i;
            if (used)
                AppendProcessError(doc, m_BatchName, "Can't find event with tag '" + tag + "'. Used first event instead.");
            return 0;
        };
        // A missing tag is reported only if the limit type tests that side: with kMin a missing
        // maximum tag passes silently, with kMax a missing minimum tag does.
        const int iMin = findTag(m_MinTag, m_LimitType != kMax);
        const int iMax = findTag(m_MaxTag, m_LimitType != kMin);
        float v = 0.0f;
        if (GetEventMeasure(doc, tags, iMin, m_Measure, -1, v)) m_TaggedMin = v;
        if (GetEventMeasure(doc, tags, iMax, m_Measure, -1, v)) m_TaggedMax = v;
        m_HaveStats = true;
        return true;
    }
    const CEventChan& source = *doc.GetEventChan(m_SourceChan);
    const int n = source.GetNumEvents();
    if (n == 0) return true;   // nothing to derive limits from; nothing will pass either
    std::valarray<float> values(0.0f, std::size_t(n));
    for (int i = 0; i < n; ++i) {
        float v = 0.0f;
        GetEventMeasure(doc, source, i, m_Measure, -1, v);
        values[std::size_t(i)] = v;
    }
    if (m_LimitSource == kPercentile) {
        // Both settings are percentages counted from their own end. With 5 and 5 the fractions are
        // 0.05 and 1 - 0.05 = 0.95.
        const float lower = m_LowerPercentile / 100.0f, upper = 1.0f - m_UpperPercentile / 100.0f;
        m_LowerValue = PercentileInPlace(values, double(lower));
        m_UpperValue = PercentileInPlace(values, double(upper));
    } else if (m_LimitSource == kMeanSD) {
        double mean = 0.0, sd = 0.0;
        MeanAndSD(values, mean, sd);
        m_Mean = float(mean);
        m_SD = float(sd);
    } else {
        float median = 0.0f;
        m_RobustSD = RobustSD(values, median);
        m_Median = median;
    }
    m_HaveStats = true;
    return true;
}

void CEventValueFilterSettings::UpdateLimits()
{
    // Without statistics the limits are left alone. With them m_Min and m_Max are overwritten, so
    // the typed values are gone from this object afterwards.
    if (!m_HaveStats) return;
    switch (m_LimitSource) {
    case kPercentile:
        m_Min = m_LowerValue;
        m_Max = m_UpperValue;
        break;
    case kMeanSD:
        // The multipliers scale the spread on either side of the centre: mean 10, S.D. 2 and
        // multipliers of 4 give limits of 2 and 18.
        m_Min = m_Mean - m_SD * m_MinMult;
        m_Max = m_Mean + m_SD * m_MaxMult;
        break;
    case kMedianRobustSD:
        m_Min = m_Median - m_RobustSD * m_MinMult;
        m_Max = m_Median + m_RobustSD * m_MaxMult;
        break;
    case kTaggedEvent:
        // Here the multipliers scale the measure itself, not a spread: a tagged minimum of 5 with
        // a multiplier of 4 gives a limit of 20.
        m_Min = m_TaggedMin * m_MinMult;
        m_Max = m_TaggedMax * m_MaxMult;
        break;
    default: break;
    }
}

// A value equal to a limit fails: with limits 2 and 18, 10 passes while 2 and 18 do not. NaN fails
// too, since every comparison with it is false.
bool CEventValueFilterSettings::PassesLimits(float value) const
{
    switch (m_LimitType) {
    case kMin: return value > m_Min;
    case kMax: return value < m_Max;
    default: return value > m_Min && value < m_Max;
    }
}

bool CEventValueFilterSettings::RunFilter(CDataDoc& doc)
{
    // A locked destination ends the run before the source's parent trace is touched.
    if (IsDestChanLocked(doc)) return false;
    // The texts typed for the destination, taken before anything changes: an open filter window
    // refills its fields from the document at each change of its channels.
    const std::string typedLabel = m_Label, typedDescription = m_Description;
    // The measures are taken on the dialog's trace: the source takes it before the statistics.
    if (doc.GetEventChanParentTrace(m_SourceChan) != m_ParentTrace) doc.SetEventChanParent(m_SourceChan, m_ParentTrace);
    // The principal-component weights: a channel without them asks for the analysis first.
    if (m_Measure >= 39 && m_Measure <= 41) {
        std::vector<float> weights;
        // Called for its effect on the document; the returned weights are not used here. Measures
        // 39, 40 and 41 ask for index 0, 1 and 2.
        GetEventPCWeight(doc, m_SourceChan, weights, m_Measure - 39);
    }
    if (!CalcLimitStats(doc)) return false;
    UpdateLimits();
    const CEventChan& source = *doc.GetEventChan(m_SourceChan);
    auto result = NewResultChan(doc, &source);
    std::vector<std::unique_ptr<CEventSK>> kept;
    for (int i = 0; i < source.GetNumEvents(); ++i) {
        float v = 0.0f;
        // An event whose measure cannot be computed is dropped, whatever the limits are.
        if (GetEventMeasure(doc, source, i, m_Measure, -1, v) && PassesLimits(v))
            kept.push_back(std::make_unique<CEventSK>(*source.GetEvent(i)));
    }
    result->AddEvents(std::move(kept));
    // The destination's texts as UpdateDestChanText makes them, written with the events.
    result->SetName(m_Batch ? m_BatchName : typedLabel);
    // The log text must be made after UpdateLimits to show the limits that were used.
    result->SetDescription(m_AppendParams ? typedDescription + GetLogHeader() : typedDescription);
    return WriteResultToDest(doc, *this, *result);
}
