// CSonogram's drawing, mouse, exports, 3-D view, colour table and sound.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPainter>
#include <array>
#include <cmath>
#include <limits>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "export/AudioOutput.h"
#include "frequency/Sonogram.h"
#include "frequency/SpectrumResults.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/gl/ColumnGraphDlg.h"
#include "kit/ClrButton.h"
#include "kit/ColourMap.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "platform/WavFile.h"
#include "view/Skelmora.h"
#include "view/SoundExport.h"

namespace {

const char* const kMissingRowsKey = "Sonogram Missing Rows";
const char* const kMissingRowsText =
    "There are more frequency bands than there are rows of pixels in the display, so not all bands are shown.\nTo "
    "avoid this you can either reduce the frequency resolution, \nor adjust the top or bottom frequency scale to "
    "'zoom in' on a narrower range of bands.\n\nNOTE: In future a red text message will show at the top of the "
    "display ot warn when this occurs.";

// The greyscale picture's colours: entry q is the grey of level q.
std::array<COLORREF, 256> GreyRamp()
{
    std::array<COLORREF, 256> greys{};
    for (int i = 0; i < 256; ++i) greys[std::size_t(i)] = RGB(i, i, i);
    return greys;
}

}   // namespace

namespace {

// The label of tick v of a scale whose ticks are step apart and reach top: as many decimals as the
// step needs, or three significant digits for numbers too small or large to write out.
QString ScaleNumber(double v, double step, double top)
{
    // A tick meant as zero can arrive as -0 or as a tiny remainder, and would otherwise be written
    // "-0".
    if (std::fabs(v) < step * 1e-6) v = 0.0;
    // The notation is chosen from top as well as from v, so that the labels of one scale look
    // alike: with top at 2e6 even the tick 500000 is written 5e+05.
    const double a = std::max(std::fabs(top), std::fabs(v));
    if (a > 0.0 && (a < 1e-3 || a >= 1e6)) return QString::number(v, 'g', 3);
    // A step of 0.05 has a logarithm of about -1.3, whose floor of -2 gives two decimals; a step
    // of 20 gives a negative count, which is clamped to none. The small addend keeps an exact
    // power such as 0.1 from slipping to the next decimal through rounding.
    const int decimals = step > 0.0 ? std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 6) : 0;
    return QString::number(v, 'f', decimals);
}

// A step of 1, 2 or 5 times a power of ten that divides range into at most n parts.
double TickStep(double range, int n)
{
    // Written as a negated comparison so that NaN is refused too. The 0 returned here makes Ticks
    // return no ticks, so a scale with an empty range stays unlabelled.
    if (!(range > 0.0) || n < 1) return 0.0;
    // Range 9 in at most 4 parts gives raw 2.25 and unit 1; 1 and 2 are too small, so the step is
    // 5. If even 5 units fall short of raw, the step is 10 units.
    const double raw = range / n;
    const double unit = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * unit >= raw) return m * unit;
    return 10.0 * unit;
}

// The multiples of step from lo to hi.
std::vector<double> Ticks(double lo, double hi, double step)
{
    std::vector<double> t;
    if (!(step > 0.0) || !(hi >= lo)) return t;
    // Each tick is computed as k times step rather than by adding steps, so rounding errors do not
    // build up. The tolerances keep a tick that lies on lo or hi within rounding, and the limit of
    // 200 bounds the loop. From 3 to 17 with step 5, k starts at 1 and gives 5, 10 and 15.
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && t.size() < 200; k += 1.0)
        t.push_back(k * step);
    return t;
}

// The text widths the scales need beside the displays.
struct SScaleRoom {
    int left, right, top, bottom;
};
// These widths must agree with what DrawScales paints: on the left the turned unit and six digits,
// on the right the 8-pixel gap, the 12-pixel colour bar, its numbers and the turned measure. Above
// there is half a text line, for a label centred on the top row.
SScaleRoom ScaleRoom(const QFontMetrics& fm)
{
    return {fm.height() + 6 + fm.horizontalAdvance(QStringLiteral("000000")) + 6,
            8 + 12 + 5 + fm.horizontalAdvance(QStringLiteral("-0.000e-00")) + 4 + fm.height(), fm.height() / 2 + 2,
            fm.height() + 6};
}

}   // namespace

// Must run whenever the display changes size, since drawing, mouse handling and the sound cursor
// all work from the two rectangles set here. It ends with GetRawData because the envelope holds
// one entry per pixel column of the sample display.
void CSonogram::DisplayResized()
{
    // The spectrogram in the upper two thirds, the samples below it; around them the frequency scale
    // (left), the colour scale (right) and the time scale (under the samples).
    const int cx = m_pDisplay->width(), cy = m_pDisplay->height();
    const SScaleRoom room = ScaleRoom(QFontMetrics(m_pDisplay->font()));
    const int top = room.top, bottom = cy - room.bottom;
    m_SpecRect = QRect(QPoint(room.left, top), QPoint(cx - room.right, top + (2 * (bottom - top)) / 3));
    // The 20 pixels between the displays hold the slice marker's handle, which Draw paints and
    // DisplayPress tests for.
    m_RawRect = QRect(QPoint(room.left, m_SpecRect.bottom() + 20), QPoint(cx - room.right, bottom));
    GetRawData();
}

// Reduces the analysed stretch to one minimum and one maximum per pixel column, reading the
// document in blocks so that a long stretch needs little memory.
void CSonogram::GetRawData()
{
    const int p = std::max(m_RawRect.width(), 1);
    // The maximum starts at the lowest float and the minimum at the highest. A column that
    // receives no sample therefore keeps maximum below minimum, which is how Draw recognises it as
    // empty.
    m_EnvMax.assign(std::size_t(p), -3.4028235e38f);
    m_EnvMin.assign(std::size_t(p), 3.4028235e38f);
    if (!m_pView) return;
    CDataDoc& doc = *m_pView->GetDocument();
    const long long m = m_Ana.GetTotalSamples();
    if (m <= 0) return;
    // Samples per column follow from this ratio: with 101 columns and 1000 samples it is 0.1, so
    // samples 0 to 9 share column 0 and samples 10 to 19 column 1.
    const float ratio = float(p - 1) / float(m);
    // The position is set once; the GetNextSamples calls in the loop then read on from block to
    // block.
    doc.SetReadPosition(doc.TimeToSample(m_Ana.m_StartTime));
    std::vector<float> chunk(4096);
    for (long long i = 0; i < m;) {
        const int n = int(std::min<long long>(4096, m - i));
        doc.GetNextSamples(m_Ana.m_nTrace, n, chunk.data());
        for (int k = 0; k < n; ++k, ++i) {
            const std::size_t col = std::size_t(float(i) * ratio);
            const float v = chunk[std::size_t(k)];
            // NaN samples are passed over, so a column holding nothing else stays empty.
            if (col >= m_EnvMax.size() || std::isnan(v)) continue;
            m_EnvMax[col] = std::max(m_EnvMax[col], v);
            m_EnvMin[col] = std::min(m_EnvMin[col], v);
        }
    }
    if (m_pDisplay) m_pDisplay->update();
}

void CSonogram::AutoscaleLevels()
{
    // With autoscale off, or before there is an analysis, the levels stay as they are.
    if (!m_bAutoscale || m_Ana.GetColumns() == 0) return;
    // Only the bands shown count, on the linear or log scale in use, so changing the frequency
    // range or the scale can change the colours of the same data.
    m_Ana.DisplayRange(LowBand(), HighBand(), m_nLogDisplay == 1, m_Threshold, m_Saturate);
}

int CSonogram::ColourIndex(float v) const
{
    // Equal levels would divide by zero: every cell then takes the lowest colour.
    if (!(m_Saturate > m_Threshold)) return 0;
    // With threshold 2 and saturate 4, a value of 2.8 becomes 0.8 * 255 / 2 = 102. Values outside
    // the levels take the end colours through the clamp.
    const int q = numerics::RoundFloatToInt((v - m_Threshold) * 255.0f / (m_Saturate - m_Threshold));
    return std::clamp(q, 0, 255);
}

COLORREF CSonogram::CellColour(float v) const
{
    int q = ColourIndex(v);
    // Inverting acts on the index, before the choice of table, so it works alike for greys and
    // colours: 102 becomes 153.
    if (m_bInvert) q = 255 - q;
    if (m_bGreyscale) return RGB(q, q, q);
    return ProgramColourMap[std::size_t(q)];
}

// Returns the frequency of the band under row y, not a value between bands. With 100 rows, 20
// bands from band 10 and 2 Hz per band, a row 25 above the bottom gives fraction 0.25, band 15 and
// 30 Hz.
double CSonogram::FreqAtY(int y) const
{
    const int b0 = LowBand(), nb = HighBand() - b0 + 1;
    double fraction = double(m_SpecRect.bottom() - y) / std::max(m_SpecRect.height(), 1);
    // A y above the display would otherwise give a band beyond the highest one shown.
    if (fraction >= 1.0) fraction = 0.9999;
    const int band = int(b0 + nb * fraction);
    return band * double(m_Ana.m_FreqRes);
}

// Draw and DisplayPress both take the marker's place from here, so the handle that is seen is the
// one that can be grabbed. In a display 400 wide showing 100 to 300 ms, a slice at 150 ms lies 100
// pixels from the left edge; an empty time span gives the left edge itself.
float CSonogram::SliceX() const
{
    const float span = m_Ana.m_EndTime - m_Ana.m_StartTime;
    if (span <= 0) return float(m_SpecRect.left());
    return float(m_SpecRect.left()) + float(m_SpecRect.width()) * (m_Ana.m_SliceTime - m_Ana.m_StartTime) / span;
}

// Paints the picture without the passing marks (drag line, sound cursor, zoom frame), which
// DisplayPaint adds, because OnCopyCommand also uses it for metafiles. It reads the view and its
// document, so m_pView must be set. The levels must be up to date before the call, as it does not
// autoscale.
void CSonogram::Draw(QPainter& p) const
{
    const QRect& r = m_SpecRect;
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    const int t = m_Ana.GetColumns();
    const int b0 = LowBand(), b1 = HighBand(), nb = b1 - b0 + 1;
    // Found afresh on each drawing; DisplayPaint reads it afterwards to show or hide the warning.
    m_bMissingRows = false;
    if (t > 0 && nb > 0) {
        const float cw = float(r.width()) / float(t), rh = float(r.height()) / float(nb);
        const bool logDisplay = m_nLogDisplay == 1;
        int left = r.left();
        for (int c = 0; c < t; ++c) {
            // Edges are rounded from the running total, not from a fixed cell width, so
            // neighbouring columns meet without gaps or overlap. Three columns in 10 pixels end
            // after 3, 7 and 10 pixels.
            const int right = r.left() - 1 + numerics::RoundFloatToInt(float(c + 1) * cw);
            int bottom = r.bottom() + 1;
            for (int k = 0; k < nb; ++k) {
                const int top = r.bottom() + 1 - numerics::RoundFloatToInt(float(k + 1) * rh);
                // A band whose rounded edge equals the previous one has no row of its own and is
                // left out. With 150 bands in 100 rows the first three edges round to 1, 1 and 2,
                // so the second band is dropped and the third takes the next row.
                if (top == bottom) {
                    m_bMissingRows = true;
                    continue;
                }
                const int f = b0 + k;
                const float v =
                    m_bSmooth ? m_Ana.DrawnSmoothedValue(f, c, logDisplay) : m_Ana.DisplayValue(f, c, logDisplay);
                p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom - 1)), CClrButton::ToQColor(CellColour(v)));
                bottom = top;
            }
            left = right + 1;
        }
        if (m_bShowGrid) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            // Only the borders between bands are drawn, with the same rounding as the cells so
            // that the lines fall on their edges.
            for (int k = 0; k < nb - 1; ++k) {
                const int y = r.bottom() + 1 - numerics::RoundFloatToInt(float(k + 1) * rh);
                p.drawLine(r.left() - 1, y, r.right() + 1, y);
            }
        }
    }
    DrawScales(p);
    // The samples' envelope in the trace's colour on white, on the view's vertical scale of the trace
    // widened where the samples go beyond it, so that none is cut off.
    p.fillRect(m_RawRect, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(m_RawRect.adjusted(-1, -1, 0, 0));
    double ymax = m_pView->GetTraceAxisMax(m_Ana.m_nTrace), ymin = m_pView->GetTraceAxisMin(m_Ana.m_nTrace);
    // Empty columns must be left out here: their starting values near the float limits would
    // stretch the scale until the trace was a flat line.
    for (std::size_t i = 0; i < m_EnvMax.size(); ++i)
        if (m_EnvMax[i] >= m_EnvMin[i])
            ymax = std::max(ymax, double(m_EnvMax[i])), ymin = std::min(ymin, double(m_EnvMin[i]));
    // The highest value lands on the top row and the lowest on the bottom row. A range of zero
    // would divide by zero, so it uses a scale of 1.
    const double scale = ymax > ymin ? (m_RawRect.height() - 1) / (ymax - ymin) : 1.0;
    const auto y = [&](float v) { return m_RawRect.top() + numerics::RoundFloatToInt(float((ymax - v) * scale)); };
    p.save();
    p.setClipRect(m_RawRect.adjusted(-1, -1, 0, 0));
    p.setPen(CClrButton::ToQColor(m_pView->GetDocument()->GetTraceColour(m_Ana.m_nTrace)));
    for (std::size_t i = 0; i < m_EnvMax.size(); ++i) {
        if (m_EnvMax[i] < m_EnvMin[i]) continue;
        const int x = m_RawRect.left() + int(i);
        p.drawLine(x, y(m_EnvMax[i]), x, y(m_EnvMin[i]));
    }
    p.restore();
    // The slice marker: a line through both displays, or a short one in the strip at the start.
    const int x = int(SliceX());
    // This block is the visible part of the handle; its offsets belong with the rectangle tested
    // in DisplayPress and must change together with it.
    p.fillRect(QRect(x - 3, r.bottom() + 5, 7, 10), Qt::black);
    p.setPen(Qt::red);
    if (m_Ana.m_SliceTime > m_Ana.m_StartTime && m_Ana.m_SliceTime < m_Ana.m_EndTime)
        p.drawLine(x, r.top(), x, m_RawRect.bottom());
    else
        p.drawLine(x, r.bottom() + 1, x, m_RawRect.top() - 1);
}

double CSonogram::FreqToY(double hz) const
{
    // Band k (from the lowest shown) fills rows from bottom + 1 - (k + 1) rh to bottom + 1 - k rh; its
    // frequency is its centre.
    const int b0 = LowBand(), nb = HighBand() - b0 + 1;
    const double rh = double(m_SpecRect.height()) / std::max(nb, 1);
    const double res = std::max(double(m_Ana.m_FreqRes), 1e-30);
    // The half band is what picks the centre. With 100 rows, 20 bands from band 10 and 2 Hz per
    // band, 30 Hz is band 15, and its centre lies 5.5 bands of 5 rows up, at bottom - 26.5.
    return m_SpecRect.bottom() + 1 - (hz / res - b0 + 0.5) * rh;
}

void CSonogram::DrawScales(QPainter& p) const
{
    const QFontMetrics fm = p.fontMetrics();
    const QRect& r = m_SpecRect;
    p.setPen(Qt::black);
    // Frequency: labels at round frequencies beside the spectrogram, the unit turned up the side.
    const int b0 = LowBand(), b1 = HighBand();
    const double res = m_Ana.m_FreqRes;
    if (b1 >= b0 && res > 0.0) {
        const double lo = b0 * res, hi = b1 * res;
        // Allows at most one interval per two text heights, so that labels do not run into each
        // other. With a single band shown, lo equals hi and no ticks appear.
        const int maxTicks = std::max(1, r.height() / (2 * fm.height()));
        const double step = TickStep(hi - lo, maxTicks);
        for (const double f : Ticks(lo, hi, step)) {
            const int y = int(std::lround(FreqToY(f)));
            if (y < r.top() - 1 || y > r.bottom() + 1) continue;
            p.drawLine(r.left() - 5, y, r.left() - 2, y);
            const QString text = ScaleNumber(f, step, hi);
            p.drawText(r.left() - 7 - fm.horizontalAdvance(text), y + fm.ascent() / 2 - 1, text);
        }
        p.save();
        // After moving the origin and turning by -90 degrees, the text's x axis runs up the side,
        // so starting half a text width back centres the unit on the spectrogram's height.
        p.translate(fm.ascent(), r.center().y());
        p.rotate(-90);
        p.drawText(-fm.horizontalAdvance(QStringLiteral("Hz")) / 2, 0, QStringLiteral("Hz"));
        p.restore();
    }
    // Time: ms from the recording's start, ticks under both displays, labels under the samples and
    // the unit at the right end.
    const double t0 = m_Ana.m_StartTime, t1 = m_Ana.m_EndTime;
    if (t1 > t0) {
        const QString unit = QStringLiteral("ms");
        const int unitLeft = m_RawRect.right() - fm.horizontalAdvance(unit);
        const int labelTop = m_RawRect.bottom() + 4 + fm.ascent();
        const int maxTicks =
            std::max(1, r.width() / (fm.horizontalAdvance(QString::number(t1, 'f', 1)) + 2 * fm.averageCharWidth()));
        const double step = TickStep(t1 - t0, maxTicks);
        // The lowest int lets the first label pass the overlap test; the test adds to this number,
        // so it cannot overflow.
        int lastRight = std::numeric_limits<int>::min();
        for (const double t : Ticks(t0, t1, step)) {
            // The same mapping as SliceX, so a tick and the slice marker at the same time fall at
            // the same place.
            const int x = r.left() + int(std::lround(r.width() * (t - t0) / (t1 - t0)));
            p.drawLine(x, r.bottom() + 1, x, r.bottom() + 3);
            p.drawLine(x, m_RawRect.bottom() + 1, x, m_RawRect.bottom() + 3);
            const QString text = ScaleNumber(t, step, t1);
            const int w = fm.horizontalAdvance(text);
            const int left = std::max(x - w / 2, 0);
            // Only the label is dropped when it would touch the one before it or the unit; its
            // tick marks are already drawn.
            if (left <= lastRight + fm.averageCharWidth() || left + w >= unitLeft - fm.averageCharWidth()) continue;
            p.drawText(left, labelTop, text);
            lastRight = left + w;
        }
        p.drawText(unitLeft, labelTop, unit);
    }
    // Colour: the bar from the threshold level (bottom) to the saturate level (top), as the cells take
    // their colours, with round values and the measure up the side.
    const int barLeft = r.right() + 8, barRight = barLeft + 11;
    const double lo = m_Threshold, hi = m_Saturate;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The bottom row stands for the threshold and the top row for the saturate level. Going
        // through CellColour makes the bar follow the invert and greyscale settings.
        const double v = lo + (hi - lo) * double(r.bottom() - y) / std::max(r.height() - 1, 1);
        p.setPen(CClrButton::ToQColor(CellColour(float(v))));
        p.drawLine(barLeft, y, barRight, y);
    }
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(barLeft - 1, r.top() - 1), QPoint(barRight + 1, r.bottom() + 1)));
    if (hi > lo) {
        const int maxTicks = std::max(1, r.height() / (2 * fm.height()));
        const double step = TickStep(hi - lo, maxTicks);
        for (const double v : Ticks(lo, hi, step)) {
            // The inverse of the bar's row-to-value mapping: in a bar of 101 rows, a value halfway
            // between the levels lies 50 rows above the bottom.
            const int y = r.bottom() - int(std::lround((v - lo) / (hi - lo) * (r.height() - 1)));
            p.drawLine(barRight + 2, y, barRight + 4, y);
            p.drawText(barRight + 6, y + fm.ascent() / 2 - 1,
                       ScaleNumber(v, step, std::max(std::fabs(lo), std::fabs(hi))));
        }
    } else {
        // With no span between the levels there is nothing to divide into ticks, so only the
        // threshold is written.
        p.drawText(barRight + 6, r.bottom() + fm.ascent() / 2 - 1, QString::number(lo, 'g', 3));
    }
    const QString measure = m_nLogDisplay == 1 ? QStringLiteral("log power") : QStringLiteral("power");
    p.save();
    p.translate(m_pDisplay->width() - fm.descent() - 2, r.center().y());
    p.rotate(-90);
    p.drawText(-fm.horizontalAdvance(measure) / 2, 0, measure);
    p.restore();
}

// A one-pixel vertical line from top to bottom (both included) that inverts the pixels under it (white
// in exclusive-or): it shows on any background, light or dark.
namespace {
void InvertColumn(QPainter& p, int x, int top, int bottom)
{
    // Saving and restoring keeps the exclusive-or mode away from whatever is painted next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(x, top, 1, bottom - top + 1), Qt::white);
    p.restore();
}
}   // namespace

// The order matters: the levels are set before Draw uses them, and the missing-rows flag is read
// only after Draw has set it. Drag line, sound cursor and zoom frame are laid over the finished
// picture, so moving one needs no more than a new paint.
void CSonogram::DisplayPaint(QPainter& p)
{
    AutoscaleLevels();
    // Autoscaling may have moved the levels, so the controls are written again to show those in
    // use.
    if (m_bAutoscale) WriteControls();
    Draw(p);
    if (m_nDragX >= 0) InvertColumn(p, m_nDragX, m_SpecRect.top(), m_RawRect.bottom());
    if (m_nCursorX >= 0) {
        InvertColumn(p, m_nCursorX, m_SpecRect.top(), m_SpecRect.bottom());
        InvertColumn(p, m_nCursorX, m_RawRect.top(), m_RawRect.bottom());
    }
    if (m_ZoomRect.isValid()) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(m_ZoomRect);
    }
    m_pWarning->setVisible(m_bMissingRows);
    static bool noticeShown = false;   // once per program run
    if (m_bMissingRows && !noticeShown) {
        // Set before the notice is queued, so that further paints meanwhile do not queue it again.
        // The window is the call's context object, so Qt drops the call if the window is destroyed
        // first.
        noticeShown = true;
        // Queued so that painting is not held up by the notice.
        QMetaObject::invokeMethod(
            this, [] { Host().ShowNotice(kMissingRowsKey, kMissingRowsText); }, Qt::QueuedConnection);
    }
}

// Starts one of three actions: a zoom rectangle, a drag of the slice handle, or freezing and
// releasing the readout. A valid m_ZoomStart or m_nDragX then tells DisplayMove and DisplayRelease
// which one is under way; -1 means none.
void CSonogram::DisplayPress(const QPoint& pt)
{
    // In zoom mode a press in the spectrogram does not toggle the freeze, but the slice handle
    // outside it still works.
    if (m_bZoomMode && m_SpecRect.contains(pt)) {
        m_ZoomStart = pt;
        return;
    }
    const int x = int(SliceX());
    const QRect handle(QPoint(x - 3, m_SpecRect.bottom() + 5), QPoint(x + 4, m_RawRect.top() - 5));
    if (handle.contains(pt)) {
        m_nDragX = std::clamp(pt.x(), m_SpecRect.left(), m_SpecRect.right());
        m_pDisplay->update();
    } else if (m_SpecRect.contains(pt)) {
        m_bFrozen = !m_bFrozen;
    }
}

void CSonogram::DisplayMove(const QPoint& pt)
{
    if (m_ZoomStart.x() >= 0) {
        // Normalizing lets the user drag in any direction; the intersection keeps the frame inside
        // the spectrogram.
        m_ZoomRect = QRect(m_ZoomStart, pt).normalized().intersected(m_SpecRect);
        m_pDisplay->update();
        return;
    }
    if (m_nDragX >= 0) {
        m_nDragX = std::clamp(pt.x(), m_SpecRect.left(), m_SpecRect.right());
        m_pDisplay->update();
        return;
    }
    ShowReadout(pt);
}

void CSonogram::DisplayRelease(const QPoint& pt)
{
    if (m_ZoomStart.x() >= 0) {
        const QRect r = QRect(m_ZoomStart, pt).normalized().intersected(m_SpecRect);
        // All zoom state is cleared before the zoom is applied, so the frame is gone on the next
        // paint. Zoom mode lasts for one rectangle only.
        m_ZoomStart = QPoint(-1, -1);
        m_ZoomRect = QRect();
        m_bZoomMode = false;
        if (r.width() > 0 && r.height() > 0) ZoomToRect(r);
        m_pDisplay->update();
        return;
    }
    if (m_nDragX < 0) return;
    const int x = std::clamp(pt.x(), m_SpecRect.left(), m_SpecRect.right());
    m_nDragX = -1;
    // The inverse of SliceX: in a display 400 wide showing 100 to 300 ms, a release 100 pixels
    // from the left edge gives 150 ms.
    const float t = m_Ana.m_StartTime + float(x - m_SpecRect.left()) * (m_Ana.m_EndTime - m_Ana.m_StartTime) /
                                            float(std::max(m_SpecRect.width(), 1));
    SetSliceTime(t, true);
}

void CSonogram::ShowReadout(const QPoint& pt)
{
    // While frozen, the last values stay in the boxes, even when the mouse leaves the spectrogram.
    if (m_bFrozen) return;
    if (!m_SpecRect.contains(pt) || m_Ana.GetColumns() == 0) {
        m_pReadTime->clear();
        m_pReadFreq->clear();
        m_pReadPower->clear();
        return;
    }
    const double w = std::max(m_SpecRect.width(), 1);
    const double time = m_Ana.m_StartTime + (pt.x() - m_SpecRect.left()) * (m_Ana.m_EndTime - m_Ana.m_StartTime) / w;
    const double freq = FreqAtY(pt.y());
    // FreqAtY returned a band number times the resolution, so this division gets the number back.
    // It rounds because the quotient may fall just short of a whole number, which truncation would
    // turn into the band below.
    const int band =
        std::clamp(int(std::lround(freq / std::max(double(m_Ana.m_FreqRes), 1e-30))), 0, m_Ana.m_nFreqBins);
    // Truncated to the column under the mouse: with 10 columns in 400 pixels, 150 pixels from the
    // left gives 3.75, which is column 3.
    const int column =
        std::clamp(int(m_Ana.GetColumns() * (pt.x() - m_SpecRect.left()) / w), 0, m_Ana.GetColumns() - 1);
    const bool logDisplay = m_nLogDisplay == 1;
    const float v =
        m_bSmooth ? m_Ana.SmoothedValue(band, column, logDisplay) : m_Ana.DisplayValue(band, column, logDisplay);
    m_pReadTime->setText(QString::number(time, 'f', 1));
    m_pReadFreq->setText(QString::number(freq, 'f', 1));
    m_pReadPower->setText(QString::asprintf("%f", double(v)));
}

void CSonogram::ZoomToRect(const QRect& r)
{
    SetUpperHz(FreqAtY(r.top()));
    SetLowerHz(FreqAtY(r.bottom()));
    const int t = m_Ana.GetColumns();
    const double w = std::max(m_SpecRect.width(), 1);
    // Columns touched in part count as a whole. With 20 columns in 400 pixels, a rectangle from
    // pixel 100 to 199 gives tl 5 and tr 10, so five time bins remain.
    const int tl = int(t * (r.left() - m_SpecRect.left()) / w);
    const int tr = int(t * (r.right() - m_SpecRect.left()) / w) + 1;
    // Uses the bin duration of the analysis on screen, so it has to come before Recompute.
    m_Ana.m_StartTime += float(tl) * m_Ana.m_TimeBinDur;
    m_Ana.m_nTimeBins = std::max(tr - tl, 1);
    Recompute();
}

std::string CSonogram::GetDataAsText() const
{
    return m_Ana.GetDataAsText(LowBand(), HighBand(), m_nLogDisplay == 1, m_bSmooth != 0);
}

void CSonogram::OnCopyCommand(int id)
{
    // One pixel more on each side takes in the frame. Bitmaps hold only this area, while the
    // metafile gets everything Draw paints, including the scales and the samples.
    const QRect area = m_SpecRect.adjusted(-1, -1, 1, 1);
    const auto draw = [this](QPainter& dc) { Draw(dc); };
    switch (id) {
    case 0:
    case ID_GRAPH_COPY_BITMAP: QApplication::clipboard()->setImage(m_pDisplay->grab(area).toImage()); break;
    case ID_GRAPH_COPY_METAFILE: CopyPictureToClipboard(m_pDisplay, draw); break;
    case ID_GRAPH_COPY_TEXT: CopyGraphText(GetDataAsText()); break;
    case ID_GRAPH_SAVE_BITMAP: SaveWindowPng(m_pDisplay->grab(area).toImage()); break;
    case ID_GRAPH_SAVE_METAFILE:
        // No path, or an empty one, means nothing is written.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()); path && !path->empty())
            WritePictureFile(m_pDisplay, draw, QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", GetDataAsText()); break;
    default: break;
    }
}

void CSonogram::On3D()
{
    const int t = m_Ana.GetColumns();
    const int b0 = LowBand(), b1 = HighBand();
    // At least two bands are needed, since the band depth below divides by b1 - b0.
    if (t == 0 || b1 <= b0) return;
    // The heights are limited to the levels further down, so these must first match the bands now
    // shown.
    AutoscaleLevels();
    const bool logDisplay = m_nLogDisplay == 1;
    C3DColumnGraphDlg dlg(this);
    dlg.SetTitle(tr("3D Spectrogram Surface Graph"));
    // The columns take the colours of the picture: the program's colour table, or in greyscale the
    // grey ramp (which the graph would not use in place of a colour table).
    const std::array<COLORREF, 256> greys = GreyRamp();
    // The grey table is a local that lives until DoModal has returned, so the pointer stays valid
    // while the graph is open.
    dlg.SetPalette(m_bGreyscale ? greys.data() : ProgramColourMap.data());
    dlg.SetGreyscale(m_bGreyscale != 0);
    dlg.SetInvertColours(m_bInvert != 0);
    dlg.SetXLabel(QStringLiteral("time"));
    dlg.SetYLabel(logDisplay ? QStringLiteral("log power") : QStringLiteral("power"));
    dlg.SetZLabel(QStringLiteral("freq"));
    dlg.SetBaseValue(logDisplay ? m_Threshold : 0.0f);
    const float df = 1.0f / float(b1 - b0), dt = 1.0f / float(t);
    std::vector<C3DColumnRec> recs;
    recs.reserve(std::size_t(t) * std::size_t(b1 - b0 + 1));
    for (int c = 0; c < t; ++c)
        for (int f = b0; f <= b1; ++f) {
            float v = m_bSmooth ? m_Ana.SmoothedValue(f, c, logDisplay) : m_Ana.DisplayValue(f, c, logDisplay);
            // Limited like the colours, so a column never rises above the saturate level or sinks
            // below the threshold.
            v = std::max(std::min(v, m_Saturate), m_Threshold);
            const float k = float(f - b0);
            // Time runs from -0.5 to 0.5: with 4 time bins, bin 1 covers -0.25 to 0. Frequency
            // runs the other way, with the lowest band starting at 0.5.
            recs.push_back({0.5f - (k * df + df), float(c) * dt - 0.5f, 0.5f - k * df, float(c) * dt - 0.5f + dt, v});
        }
    dlg.SetColumns(recs);
    dlg.DoModal();
}

void CSonogram::OnColTable()
{
    // The dialog works on a copy, so leaving it without OK changes nothing.
    std::array<COLORREF, 256> table = m_bGreyscale ? GreyRamp() : ProgramColourMap;
    CColourMap dlg(this);
    dlg.m_pTable = table.data();
    dlg.m_Reversed = m_bInvert;
    dlg.m_Bottom = m_Threshold;
    dlg.m_Top = m_Saturate;
    dlg.m_ValuesReadOnly = m_bAutoscale;
    dlg.m_Label = m_nLogDisplay == 1 ? tr("Log Power") : tr("Power");
    if (dlg.DoModal() != IDOK) return;
    // Under autoscale the next paint sets the levels again, so the dialog shows them read-only and
    // they are not taken back.
    if (!m_bAutoscale) {
        m_Threshold = dlg.m_Bottom;
        m_Saturate = dlg.m_Top;
    }
    // The colour table is shared by the program, so the new colours reach beyond this window. In
    // greyscale the copy holds the grey ramp, which must not overwrite that table.
    if (!m_bGreyscale)
        for (int i = 0; i < 256; ++i) ProgramColourMap[std::size_t(i)] = table[std::size_t(i)];
    WriteControls();
    m_pDisplay->update();
}

void CSonogram::OnPlay()
{
    CDataDoc& doc = *m_pView->GetDocument();
    // A sound still playing is ended first, timer before buffer, so a new press starts over from
    // the beginning.
    m_SoundTimer.stop();
    m_pSound.reset();
    const double si = doc.GetSampleInterval();
    const std::vector<std::uint8_t> bytes = MakePlaybackBuffer(doc, m_Ana.m_nTrace, m_Ana.m_StartTime, m_Ana.m_EndTime);
    m_pSound = std::make_unique<CSound>();
    QString error;
    // The steps run only as far as they succeed. An empty buffer stops at the first test with no
    // error text, so the window returns to idle without a message.
    if (bytes.empty() ||
        !m_pSound->CreateBuffer(MakePcmFormat(1, int(1000.0 / si), 8), bytes.size(), bytes.data(), error) ||
        !m_pSound->Play(0, error)) {
        // A buffer the device did not take is never used: back to idle with the reason.
        m_pSound.reset();
        m_bPlaying = false;
        WriteControls();
        if (!error.isEmpty()) Host().MessageBox(error.toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_bPlaying = true;
    m_bInTimer = false;
    m_SoundTimer.start();
    m_nCursorX = m_SpecRect.left() + 2;
    WriteControls();
    m_pDisplay->update();
    if (m_pSpectrum) {
        // Column 0 is filled right here; recording it keeps the first timer ticks from filling it
        // again.
        m_nLastColumn = 0;
        m_pSpectrum->FillResults(0);
    }
}

void CSonogram::OnSoundTimer()
{
    // A tick that arrives while another is still being handled is ignored.
    if (m_bInTimer) return;
    m_bInTimer = true;
    if (m_bPlaying) {
        // The end of the sound is noticed here, by polling. OnSoundStop destroys m_pSound, so
        // nothing after it in this tick may use the sound.
        if (!m_pSound || !m_pSound->IsPlaying()) {
            OnSoundStop();
        } else {
            const float fraction = m_pSound->GetPositionFraction();
            m_nCursorX = int(float(m_SpecRect.width()) * fraction + float(m_SpecRect.left()));
            m_pDisplay->update();
            if (m_pSpectrum) {
                // A fraction of 1 would give one column too many, hence the limit: with 10
                // columns, 0.37 gives column 3 and 1.0 gives column 9.
                const int column = std::min(int(float(m_Ana.GetColumns()) * fraction), m_Ana.GetColumns() - 1);
                // The spectrum is refilled only when the sound enters another column, not on each
                // tick.
                if (column != m_nLastColumn) {
                    m_nLastColumn = column;
                    m_pSpectrum->FillResults(column);
                }
            }
        }
    }
    m_bInTimer = false;
}

// Serves both the user's stop and the natural end found by OnSoundTimer. The cursor position of -1
// keeps DisplayPaint from drawing the sound cursor, and the spectrum window gets -1 in place of a
// playing column.
void CSonogram::OnSoundStop()
{
    m_SoundTimer.stop();
    m_pSound.reset();
    m_bPlaying = false;
    m_nCursorX = -1;
    WriteControls();
    m_pDisplay->update();
    if (m_pSpectrum) m_pSpectrum->FillResults(-1);
}
