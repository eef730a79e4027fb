/*
 * Suggests and applies corrections to cycles of a rhythm channel that fall outside the limits of
 * the fitted model. The Next functions find an outlier, the Calc and Choose functions work out a
 * correction, the Preview functions judge it for display, and the Accept functions or the Autofix
 * runs write it to the channel. The suggestions read the model, so it has to be rebuilt after each
 * change to the channel before further indices, frequencies or limits are used. Frequency i
 * belongs to the gap between the starts of events i - 1 and i, and its fit and limits sit at index
 * i - 1 of their arrays.
 */
#include "events/analysis/RhythmFixes.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

int CRhythmFixer::Start(int i) const
{
    return m_Doc.GetEventStart(m_nChan, i);
}
int CRhythmFixer::End(int i) const
{
    return m_Doc.GetEventEnd(m_nChan, i);
}
int CRhythmFixer::SrcStart(int j) const
{
    return m_Doc.GetEventStart(m_nSource, j);
}
int CRhythmFixer::SrcEnd(int j) const
{
    return m_Doc.GetEventEnd(m_nSource, j);
}
int CRhythmFixer::SrcCount() const
{
    return m_Doc.GetNumEvents(m_nSource);
}
// Event bounds are in samples, while T() and the model's durations are in milliseconds. That is
// why a frequency in Hz is 1000 divided by a time from here.
double CRhythmFixer::Ms(int samples) const
{
    return m_Doc.SampleToTime(samples);
}

// Both gaps run from start to start, so the end of the moved event has no influence. The first
// event has no gap before it and the last none after it; -1 stands in for the frequency there.
std::pair<float, float> CRhythmFixer::FreqsAroundFix(int i, int fixStart) const
{
    const int n = m_Model.Count();
    const float before = i == 0 ? -1.0f : float(1000.0 / Ms(fixStart - Start(i - 1)));
    const float after = i == n - 1 ? -1.0f : float(1000.0 / Ms(Start(i + 1) - fixStart));
    return {before, after};
}

// Without a source the new width comes from the duration limits. With one, the first and last
// source events a and b of the cycle are moved outwards or inwards a step at a time, and a step
// that breaks a limit is taken back.
std::pair<int, int> CRhythmFixer::CalcWidthFix(int i) const
{
    const CRhythmModel& m = m_Model;
    const bool h = m.IsDurHigh(i);
    const std::size_t si = std::size_t(i);
    if (!FromSource()) {
        const float lo = m.m_DurLower[si], up = m.m_DurUpper[si];
        // The target lies a tenth of the allowed range inside the limit that was broken, and the
        // midpoint stays put. With limits 100 and 200 ms, a 260 ms cycle starting at 1000 has its
        // centre at 1130 and becomes 190 ms long, from 1035 to 1225.
        const float dur = h ? lo + 0.9f * (up - lo) : lo + 0.1f * (up - lo);
        const double c = double(m.m_Times[si]) + double(m.m_Dur[si]) / 2.0;
        return {m_Doc.TimeToSample(c - dur / 2.0), m_Doc.TimeToSample(c + dur / 2.0)};
    }
    const int count = SrcCount();
    int a = m_Doc.FindEventAtOrAfter(m_nSource, Start(i), 0);
    int b = m_Doc.FindLastEventEndingBy(m_nSource, End(i), 0);
    // A cycle that holds no whole source event has nothing to assemble a fix from.
    if (a < 0 || b < 0 || a > b) return {Start(i), End(i)};
    std::pair<int, int> fix{SrcStart(a), SrcEnd(b)};
    int cb = 0, ca = 0, cd = 0;
    // A new start changes the gap before, the gap after and the duration, so all three are
    // classified again. Calling this after undoing a step also replaces the classes of the
    // rejected position, which the loops would otherwise go on to test.
    const auto tryLeft = [&] {
        fix.first = SrcStart(a);
        const auto [before, after] = FreqsAroundFix(i, fix.first);
        cb = m.ClassifyFreq(i, before);
        ca = m.ClassifyFreq(i + 1, after);
        cd = m.ClassifyDur(i, Ms(fix.second - fix.first));
    };
    // Moving the end leaves the frequencies alone, because they are measured between starts; only
    // the duration class needs renewing.
    const auto tryRight = [&] {
        fix.second = SrcEnd(b);
        cd = m.ClassifyDur(i, Ms(fix.second - fix.first));
    };
    const auto either3or0 = [](int c) { return c == kRhythmWithin || c == kRhythmNoLimit; };
    // Every step moves a or b one source event within [0, count): the loops end after at most
    // count moves of each; the guard bounds them all the same.
    int guard = 4 * count + 8;
    if (!h) {
        bool left = a >= 1, right = b < count - 1;
        // An earlier start shortens the gap before and lengthens the gap after. When just one of
        // the two frequencies is off in the way such a move corrects, the start is moved alone
        // first, before the duration is grown from both sides.
        if ((m.IsFreqLow(i) && !m.IsFreqLow(i + 1)) || (m.IsFreqHigh(i + 1) && !m.IsFreqHigh(i))) {
            while (left && --guard > 0) {
                --a;
                tryLeft();
                // The step went too far if the gap before is now too short, the gap after too long
                // or the cycle too long. It is undone, and clearing left keeps the next loop from
                // trying the same step again.
                if (cb == kRhythmAbove || ca == kRhythmBelow || cd == kRhythmAbove) {
                    ++a;
                    tryLeft();
                    left = false;
                    break;
                }
                if (either3or0(cb) && either3or0(ca)) break;
                left = a >= 1;
            }
        }
        // Grows the cycle alternately by one source event on the right and one on the left until
        // its duration is within the limits or both sides are exhausted. A side that overshoots is
        // stepped back and closed, while the other may continue.
        while ((left || right) && --guard > 0) {
            if (right) {
                ++b;
                right = b < count - 1;
                tryRight();
                if (cd == kRhythmWithin) break;
                if (cd == kRhythmAbove) {
                    --b;
                    tryRight();
                    right = false;
                }
            }
            if (left) {
                --a;
                left = a >= 1;
                tryLeft();
                if (cb == kRhythmAbove || ca == kRhythmBelow || cd == kRhythmAbove) {
                    ++a;
                    tryLeft();
                    left = false;
                }
            }
            if (cd == kRhythmWithin) break;
        }
        return fix;
    }
    bool shrinkLeft = true, shrinkRight = true;
    // The mirror case for a cycle that is too long: a later start lengthens the gap before and
    // shortens the gap after. The test a != b keeps at least one source event in the cycle.
    if ((m.IsFreqHigh(i) && !m.IsFreqHigh(i + 1)) || (m.IsFreqLow(i + 1) && !m.IsFreqLow(i))) {
        while (a != b && --guard > 0) {
            ++a;
            tryLeft();
            if (cb == kRhythmBelow || ca == kRhythmAbove || cd == kRhythmBelow) {
                --a;
                tryLeft();
                shrinkLeft = false;
                break;
            }
            // The start has moved far enough once the gap before is no longer too short; what
            // remains of the excess duration is left to the loop below.
            if (cb != kRhythmAbove) break;
        }
    }
    // The loop above may not have run, in which case cd has not been classified yet. If moving the
    // start already brought the duration within its limits, nothing more is trimmed.
    cd = m.ClassifyDur(i, Ms(fix.second - fix.first));
    if (cd == kRhythmWithin) return fix;
    // Trims one source event from the right, then one from the left, until the duration fits. A
    // right step is undone only when the cycle gets too short; a left step also when it upsets one
    // of the neighbouring gaps.
    while (a != b && (shrinkLeft || shrinkRight) && --guard > 0) {
        if (shrinkRight && a < b) {
            --b;
            tryRight();
            if (cd == kRhythmWithin) break;
            if (cd == kRhythmBelow) {
                ++b;
                tryRight();
                shrinkRight = false;
            }
        }
        if (shrinkLeft && a < b) {
            ++a;
            tryLeft();
            if (cb == kRhythmBelow || ca == kRhythmAbove || cd == kRhythmBelow) {
                --a;
                tryLeft();
                shrinkLeft = false;
            }
        }
        if (cd == kRhythmWithin) break;
        if (a >= b) break;
    }
    return fix;
}

// CalcInsertFix uses the result to decide which source events belong to one cycle. Source events
// at 0-10, 14-20 and 28-30 inside a cycle have gaps of 4 and 8 samples, so the cycle contributes
// 8. The result is also 0 when no cycle examined holds two source events.
int CRhythmFixer::CalcGapThreshold() const
{
    if (!FromSource()) return 0;
    const int count = SrcCount();
    int best = 0, j = 0;
    for (int k = 0; k < m_Model.Count(); ++k) {
        // A cycle that is too long may span a real pause between cycles, and that pause would
        // inflate the threshold.
        if (m_Model.IsDurHigh(k)) continue;
        const int first = m_Doc.FindEventAtOrAfter(m_nSource, Start(k), j);
        if (first < 0) continue;
        j = first;
        int mm = j + 1;
        for (; mm < count && SrcEnd(mm) <= End(k); ++mm) best = std::max(best, SrcStart(mm) - SrcEnd(mm - 1));
        // The last source event inside this cycle becomes the starting point of the next lookup,
        // which relies on the cycles being in time order.
        j = mm - 1;
    }
    return best;
}

// When it returns false, fix has not been written. Without a source the cycle is placed by the
// trend lines; with one, source events in the gap are grouped into candidates and the best-scoring
// group is taken.
bool CRhythmFixer::CalcInsertFix(int i, int gapThresh, std::pair<int, int>& fix) const
{
    const CRhythmModel& m = m_Model;
    if (i < 1 || i >= m.Count() || !m.HasTrends()) return false;
    const float gap = T(i) - T(i - 1);
    const float P = 1000.0f / m.m_FreqFit[std::size_t(i - 1)];
    // k is the number of expected periods that fit the gap, rounded. A gap of 3000 ms at a fitted
    // 1 Hz gives k = 3.
    const int k = numerics::RoundFloatToInt(gap / P);
    if (k <= 0) return false;
    const float D = m.m_DurFit[std::size_t(i)];
    if (!FromSource()) {
        // Places the cycle one k-th of the gap before event i, so it is the last of the missing
        // ones. For a gap of 3000 ms and k = 3 it starts 1000 ms before event i, and 2000 ms stay
        // open in front of it. The duration is at least one sample, so the event is not empty.
        fix.first = m_Doc.TimeToSample(double(T(i)) - double(gap) / k);
        fix.second = fix.first + std::max(1, m_Doc.TimeToSample(D));
        return true;
    }
    const int first = m_Doc.FindEventAtOrAfter(m_nSource, End(i - 1) + 1, 0);
    const int last = m_Doc.FindLastEventEndingBefore(m_nSource, Start(i), 0);
    if (first < 0 || last < first) return false;
    std::vector<std::pair<int, int>> candidates{{SrcStart(first), SrcEnd(first)}};
    for (int j = first + 1; j <= last; ++j) {
        // Source events no further apart than the gaps seen inside normal cycles are joined to one
        // candidate; a wider gap starts a new one.
        if (SrcStart(j) - candidates.back().second > gapThresh)
            candidates.emplace_back(SrcStart(j), SrcEnd(j));
        else
            candidates.back().second = SrcEnd(j);
    }
    // The lower bound of one sample keeps the divisions in the score away from zero.
    const double Ds = std::max(1, m_Doc.TimeToSample(D)), Q = std::max(1, m_Doc.TimeToSample(P));
    const double t0 = m_Doc.TimeToSample(T(i - 1)), t1 = m_Doc.TimeToSample(T(i));
    double bestScore = DBL_MAX;
    for (const auto& g : candidates) {
        // The mean relative error of the two new gaps plus the relative error of the duration;
        // lower is better. With Q = 1000, D = 300 and neighbours starting at 0 and 2000, a
        // candidate from 900 to 1200 scores (0.1 + 0.1) / 2 + 0 = 0.1. On a tie the earlier
        // candidate stays.
        const double score = (std::fabs((g.first - t0) - Q) / Q + std::fabs((t1 - g.first) - Q) / Q) / 2.0 +
                             std::fabs(double(g.second - g.first) - Ds) / Ds;
        if (score < bestScore) {
            bestScore = score;
            fix = g;
        }
    }
    return true;
}

// Measures how much signal lies under an event, from its start up to but not including its end.
// Without a valid parent trace it gives 0, which is below the threshold CalcSizeThreshold returns
// in that case.
double CRhythmFixer::AbsSum(int i) const
{
    const int trace = m_Doc.GetEventChanParentTrace(m_nChan);
    if (trace < 0 || trace >= m_Doc.GetNumTraces()) return 0.0;
    double sum = 0.0;
    for (int p = Start(i); p < End(i); ++p) sum += std::fabs(double(m_Doc.GetSampleValue(trace, p)));
    return sum;
}

// Deletion requires a sum below this threshold. Without a parent trace the size test therefore
// lets every event through, whereas with a trace but no normal cycle the result is 0 and no event
// passes.
double CRhythmFixer::CalcSizeThreshold() const
{
    const int trace = m_Doc.GetEventChanParentTrace(m_nChan);
    if (trace < 0 || trace >= m_Doc.GetNumTraces()) return DBL_MAX;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < m_Model.Count(); ++i) {
        if (m_Model.IsDurHigh(i) || m_Model.IsFreqHigh(i)) continue;
        sum += AbsSum(i);
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// Scores three remedies for the short gap between events i - 1 and i, with i at least 1: merging
// them, deleting the earlier or deleting the later. Each score adds the relative errors of the
// remaining duration and of the remaining gaps, so the lowest is best.
CRhythmFixer::cScores CRhythmFixer::CalcHighFreqScores(int i) const
{
    const CRhythmModel& m = m_Model;
    const int n = m.Count();
    const double P = 1000.0 / double(m.m_FreqFit[std::size_t(i - 1)]);
    const double D = double(m.m_DurFit[std::size_t(i)]);
    const auto t = [this](int k) { return double(T(k)); };
    // pMerge is the gap error when the start of event i disappears, which holds for a merge and
    // for deleting i; pPrev is the error when the start of i - 1 disappears. With a period of
    // 1000, starts at 0, 1000, 1300 and 2000 and i = 2, pMerge is 0 and pPrev is (300 + 300) /
    // 1000 / 2 = 0.3.
    double pMerge = 0.0, pPrev = 0.0;
    // At either end of the channel only one gap remains to be compared, so its error is used
    // without averaging.
    if (i == 1) {
        pMerge = std::fabs(t(2) - t(0) - P) / P;
        pPrev = std::fabs(t(2) - t(1) - P) / P;
    } else if (i == n - 1) {
        pMerge = std::fabs(t(i - 1) - t(i - 2) - P) / P;
        pPrev = std::fabs(t(i) - t(i - 2) - P) / P;
    } else {
        pMerge = (std::fabs(t(i - 1) - t(i - 2) - P) + std::fabs(t(i + 1) - t(i - 1) - P)) / P / 2.0;
        pPrev = (std::fabs(t(i) - t(i - 2) - P) + std::fabs(t(i + 1) - t(i) - P)) / P / 2.0;
    }
    const double durPrev = Ms(End(i - 1) - Start(i - 1)), durThis = Ms(End(i) - Start(i));
    cScores s;
    s.merge = float(std::fabs(Ms(End(i) - Start(i - 1)) - D) / D + pMerge);
    s.delPrev = float(std::fabs(durThis - D) / D + pPrev);
    s.delThis = float(std::fabs(durPrev - D) / D + pMerge);
    // With merging the worst choice, the shorter event is dropped if the other is not too long and
    // dropping it also gives the better gaps. A score of 0 makes that deletion win over the plain
    // comparison.
    if (s.merge > s.delPrev && s.merge > s.delThis) {
        if (!m.IsDurHigh(i - 1) && durPrev > durThis && pPrev > pMerge)
            s.delThis = 0.0f;
        else if (!m.IsDurHigh(i) && durThis > durPrev && pMerge > pPrev)
            s.delPrev = 0.0f;
    }
    return s;
}

int CRhythmFixer::NextWidthOutlier(int from) const
{
    if (!m_Model.HasTrends()) return -1;
    for (int i = std::max(0, from); i < m_Model.Count(); ++i)
        if (m_Model.IsWidthOutlier(i)) return i;
    return -1;
}

// Starts no earlier than event 1, since event 0 has no gap before it. Long gaps for which no cycle
// can be suggested are passed over, and fix belongs to the returned index.
int CRhythmFixer::NextLowFreqOutlier(int from, int gapThresh, std::pair<int, int>& fix) const
{
    if (!m_Model.HasTrends()) return -1;
    for (int i = std::max(1, from); i < m_Model.Count(); ++i)
        if (m_Model.IsFreqLow(i) && CalcInsertFix(i, gapThresh, fix)) return i;
    return -1;
}

int CRhythmFixer::NextHighFreqOutlier(int from) const
{
    if (!m_Model.HasTrends()) return -1;
    for (int i = std::max(1, from); i < m_Model.Count(); ++i)
        if (m_Model.IsFreqHigh(i)) return i;
    return -1;
}

// A higher score is worse, so delIdx names the event whose removal costs less, and event i on a
// tie. Merging wins ties against both deletions. delIdx is filled in even when merge is set.
CRhythmFixer::cHighFix CRhythmFixer::ChooseHighFix(int i) const
{
    const cScores s = CalcHighFreqScores(i);
    cHighFix f;
    f.delIdx = s.delThis > s.delPrev ? i - 1 : i;
    f.merge = s.delPrev >= s.merge && s.delThis >= s.merge;
    return f;
}

// Common ending of the accepted changes, called only once the channel has taken the change. The
// rebuild renews the model, so an outlier index found before this call may no longer be valid
// afterwards.
void CRhythmFixer::Changed(const std::string& history)
{
    m_Doc.GetEventChan(m_nChan)->SetEdited(1);
    m_Doc.OnEventChansChanged();
    m_Doc.AppendHistory(MakeLogStartText() + history);
    Rebuild();
}

bool CRhythmFixer::AcceptWidthFix(int i, std::pair<int, int> fix)
{
    CEventChan& ch = *m_Doc.GetEventChan(m_nChan);
    if (i < 0 || i >= ch.GetNumEvents() || fix.second <= fix.first) return false;
    const int oldEnd = ch.GetEventEnd(i);
    // The end first when the event grows to the right, so that start < end holds throughout.
    if (fix.first < oldEnd) {
        if (!ch.SetEventStart(i, fix.first) || !ch.SetEventEnd(i, fix.second)) return false;
    } else if (!ch.SetEventEnd(i, fix.second) || !ch.SetEventStart(i, fix.first)) {
        return false;
    }
    Changed(StrFormat("Rhythm analysis helper: Accept widthfix\r\nAdjust event %d in channel %s: on time = %f, off "
                      "time = %f\r\n",
                      i + 1, EventChanName(m_nChan).c_str(), Ms(fix.first), Ms(fix.second)));
    return true;
}

bool CRhythmFixer::AcceptInsert(std::pair<int, int> fix)
{
    if (fix.second <= fix.first || fix.first < 0) return false;
    if (!m_Doc.GetEventChan(m_nChan)->AddEvent(std::make_unique<CEventSK>(fix.first, fix.second, 0.0f, 0, 0)))
        return false;
    Changed(StrFormat("Rhythm analysis helper: Accept low frequency fix\r\nAdd event to channel %s: on time = %f, off "
                      "time = %f\r\n",
                      EventChanName(m_nChan).c_str(), Ms(fix.first), Ms(fix.second)));
    return true;
}

// Event mi - 1 survives and takes over the later of the two ends, which also covers an event mi
// that ends inside its predecessor. The end has to be read before mi is deleted, and the deletion
// is tried only if the extension was accepted.
bool CRhythmFixer::AcceptMerge(int mi)
{
    CEventChan& ch = *m_Doc.GetEventChan(m_nChan);
    if (mi < 1 || mi >= ch.GetNumEvents()) return false;
    if (!ch.SetEventEnd(mi - 1, std::max(ch.GetEventEnd(mi - 1), ch.GetEventEnd(mi))) || !ch.DeleteEvent(mi))
        return false;
    // The number logged is the one-based number of the surviving event, whose index is mi - 1.
    Changed(StrFormat("Rhythm analysis helper: Accept high frequency fix\r\nMerge event %d with following in channel "
                      "%s\r\n",
                      mi, EventChanName(m_nChan).c_str()));
    return true;
}

bool CRhythmFixer::AcceptDelete(int k)
{
    CEventChan& ch = *m_Doc.GetEventChan(m_nChan);
    if (k < 0 || k >= ch.GetNumEvents() || !ch.DeleteEvent(k)) return false;
    Changed(StrFormat("Rhythm analysis helper: Accept high frequency fix\r\nDelete event %d from channel %s\r\n", k + 1,
                      EventChanName(m_nChan).c_str()));
    return true;
}

// The history entry is written even when nothing was changed. No rebuild is needed here because
// the runs rebuild the model after each change.
void CRhythmFixer::AutofixDone(const char* kind, int changes)
{
    if (changes > 0) {
        m_Doc.GetEventChan(m_nChan)->SetEdited(1);
        m_Doc.OnEventChansChanged();
    }
    m_Doc.AppendHistory(MakeLogStartText() +
                        StrFormat("Rhythm analysis helper: Autofix outliers in event channel %s: %s\r\n",
                                  EventChanName(m_nChan).c_str(), kind));
}

// Moving bounds neither adds nor removes events, so the scan simply goes on at i + 1. Each index
// is visited at most once, even if its cycle remains an outlier, while later ones are judged by
// the refitted limits. The run stops when the channel refuses a change.
int CRhythmFixer::AutofixWidth()
{
    int changes = 0;
    CEventChan& ch = *m_Doc.GetEventChan(m_nChan);
    for (int i = NextWidthOutlier(0); i >= 0; i = NextWidthOutlier(i + 1)) {
        const auto fix = CalcWidthFix(i);
        if (fix.second > fix.first && (fix.first != ch.GetEventStart(i) || fix.second != ch.GetEventEnd(i))) {
            const bool ok = fix.first < ch.GetEventEnd(i)
                                ? ch.SetEventStart(i, fix.first) && ch.SetEventEnd(i, fix.second)
                                : ch.SetEventEnd(i, fix.second) && ch.SetEventStart(i, fix.first);
            if (!ok) break;
            ++changes;
            Rebuild();
        }
    }
    AutofixDone("Width", changes);
    return changes;
}

int CRhythmFixer::AutofixLowFreq()
{
    int changes = 0;
    // Taken once before the first insertion, so the inserted cycles do not influence how source
    // events are grouped.
    const int gapThresh = CalcGapThreshold();
    int scan = 1;
    while (m_Model.HasTrends()) {
        int found = -1;
        std::pair<int, int> fix;
        for (int i = std::max(1, scan); i < m_Model.Count(); ++i) {
            if (!m_Model.IsFreqLow(i) || !CalcInsertFix(i, gapThresh, fix)) continue;
            // The run accepts less than the manual scan offers: the new cycle must have a normal
            // duration, and neither new gap may be too short.
            if (m_Model.ClassifyDur(i, Ms(fix.second - fix.first)) != kRhythmWithin) continue;
            const double upper = double(m_Model.m_FreqUpper[std::size_t(i - 1)]);
            const double before = 1000.0 / Ms(fix.first - Start(i - 1)), after = 1000.0 / Ms(Start(i) - fix.first);
            // A new gap that is still too long is allowed, so that several missing cycles can be
            // filled one after another. With a period of 1000 and starts at 0 and 3000, the first
            // pass without a source inserts at 2000 and the next at 1000.
            if (before > upper || after > upper) continue;
            found = i;
            break;
        }
        if (found < 0) break;
        if (!m_Doc.GetEventChan(m_nChan)->AddEvent(std::make_unique<CEventSK>(fix.first, fix.second, 0.0f, 0, 0)))
            break;
        ++changes;
        Rebuild();
        // The inserted event takes index found when events are kept in time order, so the scan
        // resumes with the gap in front of it, which may still lack cycles.
        scan = found;
    }
    AutofixDone("Low frequency", changes);
    return changes;
}

// Tries a merge, then deleting event i - 1, then deleting event i, and leaves the outlier alone if
// none is acceptable. Each pass either removes an event or advances i, so the loop ends.
int CRhythmFixer::AutofixHighFreq()
{
    int changes = 0;
    // Fixed before the first change, so deletions during the run do not shift the standard by
    // which later events are called small.
    const double sizeThresh = CalcSizeThreshold();
    CEventChan& ch = *m_Doc.GetEventChan(m_nChan);
    int i = 1;
    const auto classFreq = [this](int at, double span) { return m_Model.ClassifyFreq(at, 1000.0 / span); };
    while (m_Model.HasTrends() && i < m_Model.Count()) {
        const int n = m_Model.Count();
        if (!m_Model.IsFreqHigh(i)) {
            ++i;
            continue;
        }
        const cScores s = CalcHighFreqScores(i);
        if (s.delPrev >= s.merge && s.delThis >= s.merge) {
            const bool durOk = m_Model.ClassifyDur(i, Ms(End(i) - Start(i - 1))) == kRhythmWithin;
            // The last event has no following gap that a merge could make too long or too short.
            const bool freqOk = i == n - 1 || classFreq(i, double(T(i + 1) - T(i - 1))) == kRhythmWithin;
            if (durOk && freqOk) {
                if (!ch.SetEventEnd(i - 1, std::max(End(i - 1), End(i))) || !ch.DeleteEvent(i)) break;
                ++changes;
                Rebuild();
                continue;   // i now holds the event after the merged pair
            }
        }
        if (s.delThis > s.delPrev) {
            // Removing event i - 1 joins two gaps, and the step is blocked if the joined gap would
            // be too long. For i = 1 there is no earlier event, hence no joined gap.
            const bool blocked = i != 1 && classFreq(i, double(T(i) - T(i - 2))) == kRhythmBelow;
            if (!blocked && sizeThresh > AbsSum(i - 1)) {
                if (!ch.DeleteEvent(i - 1)) break;
                ++changes;
                Rebuild();
                // The former event i now has index i - 1, and its new gap to the predecessor has
                // to be checked as well.
                i = std::max(1, i - 1);
                continue;
            }
        }
        // Reached also when a merge scored best but failed its checks, or when event i - 1 could
        // not be removed. Event i is kept if its removal would leave too long a gap.
        if (i != n - 1 && classFreq(i, double(T(i + 1) - T(i - 1))) == kRhythmBelow) {
            ++i;
            continue;
        }
        if (sizeThresh > AbsSum(i)) {
            if (!ch.DeleteEvent(i)) break;
            ++changes;
            Rebuild();
            // The following event has moved to index i, so i is not advanced.
            continue;
        }
        ++i;
    }
    AutofixDone("High frequency", changes);
    return changes;
}

cRhythmPreview CRhythmFixer::PreviewWidth(int i, std::pair<int, int> fix) const
{
    const CRhythmModel& m = m_Model;
    const int n = m.Count();
    const auto& f = m.m_Freq;
    const std::size_t si = std::size_t(i);
    cRhythmPreview p;
    const float s = float(Ms(fix.first)), w = float(Ms(fix.second - fix.first));
    p.durX = {T(i), T(i), s};
    p.durY = {m.m_Dur[si], m.m_Dur[si], w};
    p.durColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour};
    bool ok = m.ClassifyDur(i, w) == kRhythmWithin;
    // A suggested start can coincide with a neighbour's start or lie beyond it. The small positive
    // floor avoids a division by zero and a negative frequency; the huge value that results lies
    // far above ordinary rates.
    const auto gapBefore = [&] { return std::max(double(s - T(i - 1)), 1e-6); };
    const auto gapAfter = [&] { return std::max(double(T(i + 1) - s), 1e-7); };
    // The first event affects only the gap after it, which is frequency 1. Points are repeated so
    // that there are four in each branch, matching the four colours set below.
    if (i == 0) {
        const float fa = float(1000.0 / gapAfter());
        p.freqX = {T(1), T(1), T(1), T(1)};
        p.freqY = {f[1], f[1], fa, fa};
        ok = ok && m.ClassifyFreq(1, fa) == kRhythmWithin;
    } else if (i == n - 1) {
        const float fb = float(1000.0 / gapBefore());
        p.freqX = {T(i), T(i), s, s};
        p.freqY = {f[si], f[si], fb, fb};
        ok = ok && m.ClassifyFreq(i, fb) == kRhythmWithin;
    } else {
        const float fb = float(1000.0 / gapBefore()), fa = float(1000.0 / gapAfter());
        p.freqX = {T(i), T(i + 1), s, T(i + 1)};
        p.freqY = {f[si], f[si + 1], fb, fa};
        ok = ok && m.ClassifyFreq(i, fb) == kRhythmWithin && m.ClassifyFreq(i, fa) == kRhythmWithin;
    }
    p.freqColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour, kRhythmFixColour};
    p.passes = ok;
    return p;
}

// Here i is the event after the long gap, and its limits are applied to the inserted cycle. Both
// new gaps must be within the limits, so a gap that still lacks further cycles does not pass here,
// although AutofixLowFreq accepts it.
cRhythmPreview CRhythmFixer::PreviewLowFreq(int i, std::pair<int, int> fix) const
{
    const CRhythmModel& m = m_Model;
    const std::size_t si = std::size_t(i);
    cRhythmPreview p;
    const float s = float(Ms(fix.first)), w = float(Ms(fix.second - fix.first));
    p.durX = {T(i), T(i)};
    p.durY = {w, w};
    p.durColours = {kRhythmFixColour, kRhythmFixColour};
    const float f1 = float(1000.0 / double(T(i) - s)), f0 = float(1000.0 / double(s - T(i - 1)));
    p.freqX = {T(i), T(i), T(i), s};
    p.freqY = {m.m_Freq[si], m.m_Freq[si], f1, f0};
    p.freqColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour, kRhythmFixColour};
    p.passes = m.ClassifyDur(i, w) == kRhythmWithin && m.ClassifyFreq(i, f1) == kRhythmWithin &&
               m.ClassifyFreq(i, f0) == kRhythmWithin;
    return p;
}

// Passing means that the event holds less signal than sizeThresh and, for an inner event, that the
// joined gap is not too long. Only the lower frequency limit is tested, since removing an event
// can only lengthen the gap.
cRhythmPreview CRhythmFixer::PreviewDelete(int k, double sizeThresh) const
{
    const CRhythmModel& m = m_Model;
    const int n = m.Count();
    const std::size_t sk = std::size_t(k);
    cRhythmPreview p;
    p.durX.assign(3, T(k));
    p.durY.assign(3, m.m_Dur[sk]);
    p.durColours.assign(3, kRhythmCurrentColour);
    bool ok = sizeThresh > AbsSum(k);
    if (k > 0 && k < n - 1) {
        const float fn = float(1000.0 / double(T(k + 1) - T(k - 1)));
        p.freqX = {T(k), T(k + 1), T(k + 1), T(k + 1)};
        p.freqY = {m.m_Freq[sk], m.m_Freq[sk + 1], fn, fn};
        p.freqColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour, kRhythmFixColour};
        ok = ok && fn >= m.m_FreqLower[sk - 1];
    } else {
        // Removing the first or last event joins no gaps, so just an existing frequency is shown;
        // for event 0 that is frequency 1, the first one there is.
        const int at = k == 0 ? 1 : k;
        p.freqX.assign(4, T(at));
        p.freqY.assign(4, m.m_Freq[std::size_t(at)]);
        p.freqColours.assign(4, kRhythmCurrentColour);
    }
    p.passes = ok;
    return p;
}

// Previews merging events mi - 1 and mi. The merged cycle keeps the start of mi - 1, so its width
// is judged by the limits there, and the next gap is measured from that start. If mi is the last
// event, the width alone decides.
cRhythmPreview CRhythmFixer::PreviewMerge(int mi) const
{
    const CRhythmModel& m = m_Model;
    const int n = m.Count();
    const std::size_t sm = std::size_t(mi);
    cRhythmPreview p;
    const float w = float(Ms(End(mi) - Start(mi - 1)));
    p.durX = {T(mi - 1), T(mi), T(mi - 1)};
    p.durY = {m.m_Dur[sm - 1], m.m_Dur[sm], w};
    p.durColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour};
    bool ok = m.ClassifyDur(mi - 1, w) == kRhythmWithin;
    if (mi < n - 1) {
        const float fn = float(1000.0 / double(T(mi + 1) - T(mi - 1)));
        p.freqX = {T(mi), T(mi), T(mi), T(mi + 1)};
        p.freqY = {m.m_Freq[sm], m.m_Freq[sm], m.m_Freq[sm], fn};
        p.freqColours = {kRhythmCurrentColour, kRhythmCurrentColour, kRhythmCurrentColour, kRhythmFixColour};
        ok = ok && m.ClassifyFreq(mi, fn) == kRhythmWithin;
    } else {
        p.freqX.assign(4, T(mi));
        p.freqY.assign(4, m.m_Freq[sm]);
        p.freqColours.assign(4, kRhythmCurrentColour);
    }
    p.passes = ok;
    return p;
}
