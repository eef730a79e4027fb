// The trace view's measurements: every shown trace at every cursor, the measure box and the listed
// values. Their texts are core's (view/MeasureTexts.h).
#include <QPainter>

#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/ListVoltage.h"
#include "view/PreAmpGain.h"
#include "view/MeasureTexts.h"
#include "view/MeasureTrVertCur.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"
#include "view/ViewGestures.h"

namespace {

// The measure box: a band dragged in the data area; its release measures.
class CMeasureBoxMode : public CViewGesture {
public:
    using CViewGesture::CViewGesture;
    int Mode() const override { return CSkelmora::kMeasureBoxMode; }
    // A press outside the data area returns Held without starting a band, so the mode stays
    // pending and the moves and release that follow measure nothing.
    EGesture Press(const CPoint& p) override
    {
        if (!RectHoldsPoint(m_View.GetDrawArea(), p))
            return EGesture::Held;
        m_Origin = p;
        m_Band = CRect(p.x, p.y, p.x, p.y);
        m_bBand = true;
        return EGesture::Held;
    }
    void Drag(const CPoint& p) override
    {
        m_View.setCursor(Qt::CrossCursor);
        if (!m_bBand)
            return;
        const CRect a = m_View.GetDrawArea();
        // The right and bottom edges are exclusive, hence the -1: with left 50 and right 650, a
        // pointer at x = 700 is taken as 649. Dragging out of the data area therefore stretches
        // the band only to its edge.
        const int x = std::clamp(p.x, a.left, a.right - 1), y = std::clamp(p.y, a.top, a.bottom - 1);
        // m_Origin stays the fixed corner and min/max sort the two points, so a drag up or to the
        // left still gives a positive size. Origin (300, 200) and pointer (120, 260) make left
        // 120, top 200, right 300, bottom 260.
        m_Band = CRect(std::min(m_Origin.x, x), std::min(m_Origin.y, y), std::max(m_Origin.x, x), std::max(m_Origin.y, y));
        m_View.InvalidateOverlay();
    }
    EGesture Release(const CPoint& p) override
    {
        if (!m_bBand)
            return EGesture::Held;
        // The release point takes the same clamping and sorting as a move, so the band is right
        // even when no move came before the release.
        Drag(p);
        // A plain click, or a drag along a single row or column, spans no time or no value range.
        // It measures nothing but still ends the mode.
        if (m_Band.Width() <= 0 || m_Band.Height() <= 0) {
            m_bBand = false;
            m_View.InvalidateOverlay();
            return EGesture::Done;
        }
        const CRect band = m_Band;
        m_View.ShowStatusText(QString());
        m_View.MeasureBox(band);   // the band stays drawn while the results show
        m_bBand = false;
        m_View.InvalidateOverlay();
        return EGesture::Done;
    }
    // Only the band is dropped here; CancelMouseMode, which calls this, ends the mode itself
    // afterwards.
    void Cancel() override
    {
        m_bBand = false;
        m_View.InvalidateOverlay();
    }
    void Paint(QPainter& dc) const override
    {
        if (!m_bBand)
            return;
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(QRect(m_Band.left, m_Band.top, m_Band.Width(), m_Band.Height()));
    }

private:
    CPoint m_Origin;
    CRect m_Band;
    bool m_bBand = false;
};

}   // namespace

std::string CSkelmora::MeasureBoxText(const CRect& band)
{
    std::vector<SMeasureBoxAxis> axes;
    for (int p = 0; p < kViewMaxTraces; ++p) {
        if (!IsAxisVisible(p) || !m_pVertAxis[p])
            continue;
        // Axes are numbered from 1 in the text, and the value at the band's top goes before the
        // one at its bottom.
        axes.push_back({p + 1, m_pVertAxis[p]->m_Label.toStdString(), PixelToAxisValue(p, band.top),
                        PixelToAxisValue(p, band.bottom)});
    }
    // The :: is needed to reach the free function, as the plain name would find this member.
    return ::MeasureBoxText(m_Doc, XToTime(band.left), XToTime(band.right), axes);
}

void CSkelmora::MeasureBox(const CRect& band)
{
    Host().ShowReport("Results", MeasureBoxText(band));
}

void CSkelmora::OnMeasureBox()
{
    // This comes before setCursor because a mode still pending is cancelled inside it, and that
    // resets the pointer.
    BeginMouseMode(std::make_shared<CMeasureBoxMode>(*this), QStringLiteral("Drag-draw measure box. ESC = cancel."));
    setCursor(Qt::CrossCursor);
}

void CSkelmora::OnMeasureAllCursors()
{
    CMeasureTrVertCur dlg(*this, window());
    dlg.exec();
}

void CSkelmora::OnListValues()
{
    CListVoltage dlg(*this, window());
    // The first two cursors preset the list, in either order: at 120 and 100 with a sample
    // interval of 0.5 they give 40 values from 100. Cursors close together still give 10 values.
    if (GetNumVertCursors() >= 2) {
        const double a = GetVertCursorTime(0), b = GetVertCursorTime(1);
        dlg.m_Count = std::max(10, int(std::lround(std::fabs(b - a) / GetSampleInterval())));
        dlg.m_StartTime = float(std::min(a, b));
    }
    dlg.DoModal();
}

// ---------------------------------------------------------------------------------------------------
// Traces > Experimental gain

void CSkelmora::OnExperimentalGain()
{
    CPreAmpGain dlg(window());
    dlg.m_NumTraces = GetNumTraces();
    for (int t = 0; t < 128; ++t)
        dlg.m_Gains[std::size_t(t)] = m_Doc.GetTraceGain(t);
    if (dlg.DoModal() != 1)
        return;
    // All 128 gains travel both ways, whatever the number of traces, and the document is written
    // only after the dialog returned 1.
    for (int t = 0; t < 128; ++t)
        m_Doc.SetTraceGain(t, double(dlg.m_Gains[std::size_t(t)]));
    // The cache is refilled with the new divisors, then the display.
    m_Doc.SetReadPosition(m_Doc.TimeToSampleTrunc(m_StartTime));
    // The load is asked for without cancel because the document already holds the new gains, and a
    // kept old envelope would not match them.
    LoadDisplayEnvelope(false);
    InvalidateView();
}
