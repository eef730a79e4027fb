// The trace view's markers, annotations and scale bars: the Add ins commands, the click each add
// waits for, the edits in their dialogs (from the edit modes, the right button, a double click on a
// scale bar) and the keys m and a.
#include <QCursor>

#include "commands/CommandIds.h"
#include "doc/Annotation.h"
#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/Marker.h"
#include "doc/ScaleBar.h"
#include "view/AddInDialogs.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"
#include "view/ViewDialogHooks.h"
#include "view/ViewGestures.h"

namespace {

// Waits for one left click in the data area: the click goes to done, and ends the wait; Esc and
// the right button end it with nothing done.
class CClickWaitMode : public CViewGesture {
public:
    // The callback is moved into the mode and stays there until a press inside the data area runs
    // it. If the mode ends some other way, it is dropped without being called.
    CClickWaitMode(CSkelmora& view, std::function<void(const CPoint&)> done)
        : CViewGesture(view), m_Done(std::move(done)) {}
    int Mode() const override { return CSkelmora::kClickWaitMode; }
    EGesture Press(const CPoint& p) override
    {
        // A press outside the data area is swallowed and the mode stays active, so the user can
        // try again.
        if (!RectHoldsPoint(m_View.GetDrawArea(), p))
            return EGesture::Held;   // confined to the data area
        // Ending the mode can release the view's hold on this object, and m_Done would go with it.
        // The callback is therefore copied to a local first, and no member may be touched after
        // EndMouseMode. Ending before the call also means that done can open a modal dialog, or
        // start another mode, without this one still being in force.
        const auto done = m_Done;
        m_View.EndMouseMode();
        done(p);
        return EGesture::Missed;   // the mode has already ended
    }
    void Drag(const CPoint&) override { m_View.setCursor(Qt::UpArrowCursor); }
    EGesture Release(const CPoint&) override { return EGesture::Held; }

private:
    std::function<void(const CPoint&)> m_Done;
};

// Shared last step of the commands here: the view is redrawn in every case, while the document is
// flagged as modified only when the caller asks for it.
void AddInsChanged(CSkelmora& view, bool modified)
{
    if (modified)
        view.GetDocument()->SetModifiedFlag(true);
    view.InvalidateView();
}

// Starting font and colour for a new scale bar. An installed hook takes precedence; without one
// the result is the default font in black, as COLORREF 0 is black.
std::pair<LOGFONTW, COLORREF> ScaleBarFontAndColour()
{
    if (ViewDialogHooks().scaleBarFont)
        return ViewDialogHooks().scaleBarFont();
    return {DefaultScaleBarFont(), COLORREF(0)};
}

}   // namespace

// Returns at once, and done runs later from the mouse press, when the caller's locals are gone.
// Callbacks must therefore capture what they need by value.
void CSkelmora::WaitForClick(std::function<void(const CPoint& p)> done, const QString& prompt)
{
    BeginMouseMode(std::make_shared<CClickWaitMode>(*this, std::move(done)), prompt);
    setCursor(Qt::UpArrowCursor);
}

// Finds the visible axis whose band holds y, not the closest one. The band is the axis rectangle
// less m_AxisMargin at both ends, inclusive: top 100, bottom 300 and margin 10 accept 110 to 290.
// The lowest index wins, and a y in a margin or a gap gives -1, which callers must check before
// using it as an index.
int CSkelmora::GetNearestAxis(int y) const
{
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
        if (!IsAxisVisible(p))
            continue;
        const CRect r = GetAxisRect(p);
        if (r.top + m_AxisMargin <= y && y <= r.bottom - m_AxisMargin)
            return p;
    }
    return -1;
}

void CSkelmora::OnAddMarker()
{
    WaitForClick([this](const CPoint& p) {
        CMarkerEntry dlg(window());
        // Only the x of the click matters. It prefills the time, which the user may still change,
        // so the marker is built from the dialog's value and not from the click.
        dlg.m_Time = XToTime(p.x);
        if (dlg.DoModal() != 1)
            return;
        m_Doc.AddMarker(new CMarker(dlg.m_Time, dlg.m_Label.toStdString()));
        AddInsChanged(*this, true);
    });
}

void CSkelmora::EditMarker(int i)
{
    CMarker* m = m_Doc.GetMarker(i);
    if (!m)
        return;
    CMarkerEntry dlg(window());
    dlg.m_Label = QString::fromStdString(m->m_Label);
    dlg.m_Time = m->m_Time;
    // The marker is taken out of the list before its time can change, since inserting it again is
    // what restores the order. While the dialog is open the document does not hold it, and
    // afterwards it may sit at an index other than i.
    std::unique_ptr<CMarker> taken = m_Doc.Marks().RemoveMarker(i);
    if (dlg.DoModal() == 1) {
        taken->m_Label = dlg.m_Label.toStdString();
        taken->m_Time = dlg.m_Time;
    }
    // Back in time order either way.
    m_Doc.AddMarker(taken.release());
    AddInsChanged(*this, true);
}

// Takes a zero-based trace, while the dialog counts from one: trace 2 is shown as 3 and read back
// as 2. The new annotation belongs to the unique_ptr until the document receives it, so a cancel
// frees it.
void CSkelmora::AddAnnotationAt(double time, int trace, float value)
{
    auto a = std::make_unique<CAnnotation>(logicalDpiY());
    CEditAnnotation dlg(window());
    dlg.SetFontAndColour(a->m_Font, 0);
    dlg.m_Time = float(time);
    dlg.m_Trace = trace + 1;
    dlg.m_Value = value;
    if (dlg.DoModal() != 1)
        return;
    a->m_Label = dlg.m_Text.toStdString();
    a->m_Value = dlg.m_Value;
    a->m_Time = double(dlg.m_Time);
    a->m_Colour = dlg.m_Colour;
    a->m_Font = dlg.m_Font;
    // The clamp keeps a typed number within the trace slots; an entry of 0 becomes -1 and then
    // lands on trace 0.
    m_Doc.AddTraceAnnotation(std::clamp(dlg.m_Trace - 1, 0, kViewMaxTraces - 1), a.release());
    AddInsChanged(*this, true);
}

void CSkelmora::OnAddAnnotation()
{
    WaitForClick([this](const CPoint& p) {
        const int axis = GetNearestAxis(p.y);
        int trace = 0;
        // Several traces can share an axis, and the first one found is proposed. If none matches,
        // trace 0 stands.
        for (int t = 0; t < GetNumTraces(); ++t)
            if (m_TraceAxis[t] == axis) {
                trace = t;
                break;
            }
        // A click that is on no axis has no scale to convert with, so the value starts at 0.
        const float value = axis >= 0 ? float(PixelToAxisValue(axis, p.y)) : 0.0f;
        AddAnnotationAt(float(XToTime(p.x)), trace, value);
    });
}

void CSkelmora::EditAnnotation(int t, int i)
{
    CAnnotation* a = m_Doc.GetTraceAnnotation(t, i);
    if (!a)
        return;
    CEditAnnotation dlg(window());
    dlg.SetTextFontAndColour(QString::fromStdString(a->m_Label), a->m_Font, a->m_Colour);
    dlg.m_Time = float(a->m_Time);
    dlg.m_Trace = t + 1;
    dlg.m_Value = a->m_Value;
    if (dlg.DoModal() != 1)
        return;
    a->m_Label = dlg.m_Text.toStdString();
    // The dialog holds the time in single precision: an unchanged time keeps the stored one.
    if (dlg.m_Time != float(a->m_Time)) a->m_Time = double(dlg.m_Time);
    a->m_Value = dlg.m_Value;
    a->m_Colour = dlg.m_Colour;
    a->m_Font = dlg.m_Font;
    const int to = std::clamp(dlg.m_Trace - 1, 0, kViewMaxTraces - 1);
    // On the same trace the annotation is edited in place. For another trace it is copied before
    // the delete, because the pointer a must not be used once its entry is gone.
    if (to != t) {
        auto moved = std::make_unique<CAnnotation>(*a);
        m_Doc.DeleteTraceAnnotation(t, i);
        m_Doc.AddTraceAnnotation(to, moved.release());
    }
    AddInsChanged(*this, true);
}

// Here the dialog comes before the click, the reverse of markers and annotations: the settings are
// fixed first, then the click gives the position.
void CSkelmora::OnAddHorzScaleBar()
{
    auto [font, colour] = ScaleBarFontAndColour();
    CHorzScaleBarDlg dlg(window());
    dlg.m_Duration = float(m_TimePerDiv);
    dlg.m_Font = font;
    dlg.m_Colour = colour;
    if (dlg.DoModal() != 1)
        return;
    // The two zeros are the position fractions, filled in at the click. The lambda keeps its own
    // copy of these values because dlg no longer exists by then.
    const cHorzScaleBar values(dlg.m_ShowValue, dlg.m_Duration, 0.0f, 0.0f, dlg.m_Thickness, dlg.m_Font, dlg.m_Colour);
    WaitForClick(
        [this, values](const CPoint& p) {
            auto bar = std::make_unique<cHorzScaleBar>(values);
            // The position is stored as a fraction of the data area, so it does not depend on the
            // window size. With a left edge of 50 and a width of 400, a click at x 150 gives 0.25.
            bar->m_XFraction = float(p.x - m_rDrawArea.left) / float(m_rDrawArea.Width());
            bar->m_YFraction = float(p.y - m_rDrawArea.top) / float(m_rDrawArea.Height());
            m_Doc.SetHorzScaleBar(std::move(bar));
            AddInsChanged(*this, true);
            m_Doc.UpdateAllViews(this, 0);
        },
        QStringLiteral("add horizontal scale"));
}

void CSkelmora::OnAddVertScaleBar()
{
    auto [font, colour] = ScaleBarFontAndColour();
    CVertScaleBarDlg dlg(window());
    dlg.m_NumTraces = GetNumTraces();
    dlg.m_Font = font;
    dlg.m_Colour = colour;
    if (dlg.DoModal() != 1)
        return;
    const cVertScaleBar values(dlg.m_ShowValue, dlg.m_Amplitude, dlg.m_Trace, 0.0f, 0.0f, dlg.m_Thickness, dlg.m_Font,
                               dlg.m_Colour, dlg.m_Units.toStdString());
    WaitForClick(
        [this, values](const CPoint& p) {
            auto bar = std::make_unique<cVertScaleBar>(values);
            bar->m_XFraction = float(p.x - m_rDrawArea.left) / float(m_rDrawArea.Width());
            bar->m_YFraction = float(p.y - m_rDrawArea.top) / float(m_rDrawArea.Height());
            // Vertical bars are added to a list, whereas the horizontal one is set as a single
            // bar.
            m_Doc.AddVertScaleBar(std::move(bar));
            AddInsChanged(*this, true);
            m_Doc.UpdateAllViews(this, 0);
        },
        QStringLiteral("add vertical scale"));
}

// Returns true whenever a bar was hit, even if its dialog was cancelled, so the result tells the
// caller about the hit and not about a change. The horizontal bar is tested first and wins where
// the two kinds overlap.
bool CSkelmora::EditScaleBarAt(const CPoint& p)
{
    if (cHorzScaleBar* bar = m_Doc.GetHorzScaleBar(); bar && HorzScaleBarAtPoint(p.x, p.y) >= 0) {
        CHorzScaleBarDlg dlg(window());
        dlg.m_Duration = bar->m_Duration;
        dlg.m_Thickness = bar->m_Thickness;
        dlg.m_ShowValue = bar->m_ShowValue;
        dlg.m_Font = bar->m_Font;
        dlg.m_Colour = bar->m_Colour;
        if (dlg.DoModal() == 1) {
            bar->m_Duration = dlg.m_Duration;
            bar->m_Thickness = dlg.m_Thickness;
            bar->m_ShowValue = dlg.m_ShowValue;
            bar->m_Font = dlg.m_Font;
            bar->m_Colour = dlg.m_Colour;
        }
        AddInsChanged(*this, false);
        return true;
    }
    if (const int i = VertScaleBarAtPoint(p.x, p.y); i >= 0) {
        cVertScaleBar* bar = m_Doc.GetVertScaleBar(i);
        CVertScaleBarDlg dlg(window());
        dlg.m_Amplitude = bar->m_Amplitude;
        dlg.m_Thickness = bar->m_Thickness;
        dlg.m_Trace = bar->m_Trace;
        // Passed in for the dialog's use and not read back, unlike the other fields.
        dlg.m_NumTraces = GetNumTraces();
        dlg.m_ShowValue = bar->m_ShowValue;
        dlg.m_Units = QString::fromStdString(bar->m_Units);
        dlg.m_Font = bar->m_Font;
        dlg.m_Colour = bar->m_Colour;
        if (dlg.DoModal() == 1) {
            bar->m_Amplitude = dlg.m_Amplitude;
            bar->m_Thickness = dlg.m_Thickness;
            bar->m_Trace = dlg.m_Trace;
            bar->m_ShowValue = dlg.m_ShowValue;
            bar->m_Units = dlg.m_Units.toStdString();
            bar->m_Font = dlg.m_Font;
            bar->m_Colour = dlg.m_Colour;
        }
        AddInsChanged(*this, false);
        return true;
    }
    return false;
}

// The edit flag selects both what the pick mode does and the prompt shown, so one function serves
// the edit and the delete command.
void CSkelmora::BeginMarkerPick(bool edit)
{
    BeginMouseMode(std::make_shared<CMarkerPickMode>(*this, edit),
                   edit ? QStringLiteral("edit marker") : QStringLiteral("Delete marker"));
    setCursor(Qt::UpArrowCursor);
}

void CSkelmora::BeginAnnotationPick(bool edit)
{
    BeginMouseMode(std::make_shared<CAnnotationPickMode>(*this, edit),
                   edit ? QStringLiteral("edit annotation") : QStringLiteral("del annotation"));
    setCursor(Qt::UpArrowCursor);
}

void CSkelmora::OnDeleteAllMarkers()
{
    m_Doc.DeleteAllMarkers();
    AddInsChanged(*this, false);
}

void CSkelmora::OnDeleteAllAnnotations()
{
    m_Doc.DeleteAllAnnotations();
    AddInsChanged(*this, false);
}

void CSkelmora::OnDeleteHorzScaleBar()
{
    // A null pointer stands for no horizontal bar, which EditScaleBarAt checks before its hit
    // test.
    m_Doc.SetHorzScaleBar(nullptr);
    AddInsChanged(*this, false);
}

void CSkelmora::OnDeleteVertScaleBars()
{
    m_Doc.Marks().DeleteAllVertScaleBars();
    AddInsChanged(*this, false);
}
