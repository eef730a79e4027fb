// The stimulus preview's columns and hit regions.
#include "acquisition/stimulus/PulsePreview.h"

#include <algorithm>

#include "acquisition/AcqDoc.h"
#include "acquisition/stimulus/OutputPulse.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

bool CPulsePreview::SRegion::Contains(int x, int y) const
{
    // Even-odd rule over the four corners; points on the left or top edge count as inside, those
    // on the right or bottom edge do not (as a filled polygon's pixels).
    bool inside = false;
    // Testing the pixel's centre keeps the point off the whole-number corner coordinates, which
    // decides the edge cases: between x = 10 and x = 20, pixel 10 is inside and pixel 20 is not.
    const double px = double(x) + 0.5, py = double(y) + 0.5;
    for (std::size_t i = 0, j = m_Corners.size() - 1; i < m_Corners.size(); j = i++) {
        const SPoint& a = m_Corners[i];
        const SPoint& b = m_Corners[j];
        // Also skips horizontal edges, so the division below never has a zero divisor.
        if ((a.y > py) == (b.y > py)) continue;
        const double cross = double(a.x) + (py - a.y) * double(b.x - a.x) / double(b.y - a.y);
        if (px < cross) inside = !inside;
    }
    return inside;
}

// Must run before the compute methods, which rely on its scale and column count. A 5-pixel margin
// stays free above and below: top 0, bottom 110 and dacMax 10 put the zero line at 55, with 5
// pixels per volt.
void CPulsePreview::SetRect(int left, int top, int width, int bottom, float dacMax)
{
    m_nLeft = left;
    m_nTop = top;
    m_nBottom = bottom;
    m_arColumns.assign(std::size_t(std::max(width, 0)), 0);
    m_nZeroLine = ((top + 5) + (bottom - 5)) / 2;
    m_fPixelsPerVolt = dacMax > 0.0f ? float(m_nZeroLine - (top + 5)) / dacMax : 0.0f;
    m_Regions.clear();
}

void CPulsePreview::FillDC(float dcLevel)
{
    // Screen y grows downwards, so a positive level is subtracted: 2 V at 5 pixels per volt turns
    // 55 into 45.
    std::fill(m_arColumns.begin(), m_arColumns.end(), m_nZeroLine - RoundFloatToInt(dcLevel * m_fPixelsPerVolt));
}

void CPulsePreview::Clamp()
{
    // In a rectangle under 10 pixels high the upper limit would pass the lower one, which
    // std::clamp does not allow; the min makes them equal.
    for (int& y : m_arColumns) y = std::clamp(y, std::min(m_nTop + 5, m_nBottom - 5), m_nBottom - 5);
}

// The column counts from the preview's left edge, without m_nLeft: 200 columns over a duration of
// 50 put t = 10 at column 40. previewDuration must be above zero.
int CPulsePreview::ColumnOf(float t, double previewDuration) const
{
    const double u = double(m_arColumns.size()) / previewDuration;
    return RoundFloatToInt(t * float(u));
}

void CPulsePreview::ComputeSequenced(const std::vector<std::unique_ptr<COutputPulse>>& pulses, float dcLevel,
                                     double previewDuration, int seqIndex)
{
    FillDC(dcLevel);
    m_Regions.clear();
    const int w = int(m_arColumns.size());
    if (w == 0 || !(previewDuration > 0.0)) return;
    const auto u = float(double(w) / previewDuration);
    // A part with any duration gets at least one column, so short pulses stay visible; a part of
    // zero length gets none.
    const auto segment = [u](float d) { return d > 0.0f ? std::max(1, RoundFloatToInt(d * u)) : 0; };
    int number = 0;
    for (const auto& p : pulses) {
        // Counted for pulses without a region too, so m_nPulse remains the 1-based position in the
        // list.
        ++number;
        const COutputPulse q = p->GetSequencePulse(seqIndex);
        const int s = RoundFloatToInt(q.m_fDelay * u);
        const int r = segment(q.m_fRampOn), pl = segment(q.m_fPlateau), f = segment(q.m_fRampOff);
        const float height = q.m_fAmplitude * m_fPixelsPerVolt;
        bool cut = false;
        // Raises column c by dy; false once c is past the right edge (the rest of the pulse is cut).
        const auto raise = [&](int c, float dy) {
            if (c >= w) return !(cut = true);
            if (c >= 0) m_arColumns[std::size_t(c)] -= RoundFloatToInt(dy);
            return true;
        };
        // The ramp reaches full height in its last column: 4 columns and height 20 give 5, 10, 15,
        // 20. The falling ramp gives 15, 10, 5, 0. Columns are changed relative to their present
        // value, so overlapping pulses add up.
        for (int k = 0; k < r && !cut; ++k) raise(s + k, height * float(k + 1) / float(r));
        for (int k = 0; k < pl && !cut; ++k) raise(s + r + k, height);
        for (int k = 0; k < f && !cut; ++k) raise(s + r + pl + k, height * float(f - (k + 1)) / float(f));
        Clamp();
        // Goes on with the next pulse, which may start further left, since the list need not be
        // sorted by delay.
        if (cut) continue;
        const auto at = [&](int c) { return SPoint{m_nLeft + c, m_arColumns[std::size_t(c)]}; };
        // Without a rising ramp the first corner is the column before the pulse, to catch the
        // level it rises from. Start 10 and a plateau of 5 without ramps give corners at columns
        // 9, 10, 14 and 15.
        const int ca = r > 0 ? s : (s > 0 ? s - 1 : s);
        const int cb = s + r;
        const int cc = f > 0 ? s + r + pl : s + r + pl - 1;
        const int cd = s + r + pl + f;
        // The corners are read from the column array, so a pulse with a corner outside it is drawn
        // but gets no region.
        if (std::min({ca, cb, cc, cd}) < 0 || std::max({ca, cb, cc, cd}) > w - 1) continue;
        SRegion region;
        region.m_Corners = {at(ca), at(cb), at(cc), at(cd)};
        if (r == 0 && s == 0) region.m_Corners[0] = SPoint{m_nLeft + s, m_nZeroLine};
        region.m_nPulse = number;
        m_Regions.push_back(region);
    }
    // Needed for an empty list, where the DC line has not been limited yet.
    Clamp();
}

// Draws rectangles from delay, plateau and amplitude alone, without ramps or steps. No regions are
// made, so HitTest then returns 0. Columns are limited only at the end, so overlapping pulses of
// opposite sign cancel at full size first.
void CPulsePreview::ComputeSimple(const std::vector<std::unique_ptr<COutputPulse>>& pulses, float dcLevel,
                                  double previewDuration)
{
    FillDC(dcLevel);
    m_Regions.clear();
    const int w = int(m_arColumns.size());
    if (w > 0 && previewDuration > 0.0) {
        const auto u = float(double(w) / previewDuration);
        bool end = false;
        for (const auto& p : pulses) {
            const int s = RoundFloatToInt(p->m_fDelay * u);
            const int length = std::max(1, RoundFloatToInt(p->m_fPlateau * u));
            const int dy = RoundFloatToInt(p->m_fAmplitude * m_fPixelsPerVolt);
            for (int k = 0; k < length && !end; ++k) {
                if (s + k >= w)
                    end = true;
                else if (s + k >= 0)
                    m_arColumns[std::size_t(s + k)] -= dy;
            }
            if (end) break;
        }
    }
    Clamp();
}

int CPulsePreview::HitTest(int x, int y) const
{
    // Where regions overlap, the pulse earlier in the list wins; 0 is free to mean no hit because
    // numbers start at 1.
    for (const SRegion& r : m_Regions)
        if (r.Contains(x, y)) return r.m_nPulse;
    return 0;
}

// Gives each pulse of a channel the first pulse's amplitude and removes its ramps, leaving delay
// and plateau alone. Sample members are not recomputed here.
void MakePulsesPlain(CAcqDoc& doc)
{
    for (int c = 0; c < std::min(doc.m_nDACsInUse, CAcqDoc::kDACs); ++c) {
        auto& list = doc.m_arOutputPulses[std::size_t(c)];
        if (list.empty()) continue;
        const float amplitude = list.front()->m_fAmplitude;
        for (auto& p : list) {
            p->m_fAmplitude = amplitude;
            p->m_fRampOn = 0.0f;
            p->m_fRampOff = 0.0f;
        }
    }
}
