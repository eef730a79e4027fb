// CSkelmora: the parts' state, the view's side of the cursor lines, the broadcasts to the open
// analysis windows, and the keys and right button that end the mouse modes.
#include "view/SkelmoraParts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>
#include <iterator>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "kit/TrackCursor.h"
#include "platform/Host.h"
#include "view/AnalysisWindowHub.h"
#include "view/CoupledCursorError.h"
#include "view/Skelmora.h"

// The view's own cursors (pan, magnify, pick, edge) live in a resource file of this library.
static void InitViewCursors()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(ViewCursors);
        return true;
    }();
    (void)done;
}

QFont DatumLabelFont()
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(8);
    return f;
}

QCursor ViewCursor(int id)
{
    InitViewCursors();
    return IsSystemCursorId(id) ? CursorFromId(id) : LoadProgramCursor(id);
}

// ---------------------------------------------------------------------------------------------------
// The cursor lines' view

void CDatumLinesHost::BeginCapture(const CRect&)
{
    // The lines keep their own pointer inside their area; the view shows the up arrow meanwhile.
    m_bCaptured = true;
    m_View.setCursor(Qt::UpArrowCursor);
}

void CDatumLinesHost::EndCapture()
{
    m_bCaptured = false;
    m_View.unsetCursor();
}

void CDatumLinesHost::SetUpArrowCursor()
{
    m_View.setCursor(Qt::UpArrowCursor);
}

void CDatumLinesHost::InvalidateRect(const CRect& r)
{
    (void)r;
    m_View.InvalidateOverlay();
}

void CDatumLinesHost::UpdateWindow()
{
    m_View.repaint();
}

void CDatumLinesHost::SetStatusText(const std::string& text)
{
    m_View.ShowStatusText(QString::fromStdString(text));
}

void CDatumLinesHost::PostAddVertCursor()
{
    QTimer::singleShot(0, &m_View, [v = &m_View] { v->OnMsgADD_VERT_CUR(); });
}

void CDatumLinesHost::PostDelVertCursor()
{
    QTimer::singleShot(0, &m_View, [v = &m_View] { v->OnMsgDEL_VERT_CUR(); });
}

int CDatumLinesHost::GetClientWidth() const { return m_View.GetClientWidth(); }
int CDatumLinesHost::GetClientHeight() const { return m_View.GetClientHeight(); }
int CDatumLinesHost::GetNumTraces() const { return std::min(m_View.GetNumTraces(), kViewMaxTraces); }
bool CDatumLinesHost::IsTraceVisible(int t) const { return m_View.IsTraceVisible(t); }
bool CDatumLinesHost::IsAxisVisible(int p) const { return m_View.IsAxisVisible(p); }
double CDatumLinesHost::GetTimeAtX(int x) const
{
    // The time of the sample the cursor reads, as the measurement table gives it.
    const CDataDoc& doc = *m_View.GetDocument();
    return doc.SampleToTime(doc.TimeToSample(m_View.XToTime(x)));
}

float CDatumLinesHost::GetTraceValueAtTime(int t, double ms)
{
    float sd = 0.0f;
    int count = 0;
    return m_View.GetDocument()->GetMeanSDAtTime(float(ms), 0.0f, t, sd, count);
}

double CDatumLinesHost::PixelToAxisValue(int p, int y) const { return m_View.PixelToAxisValue(p, y); }

std::string CDatumLinesHost::GetTraceName(int t) const { return m_View.GetDocument()->GetTraceName(t); }

cTextExtent CDatumLinesHost::MeasureText(const std::string& text)
{
    const QFontMetrics fm(DatumLabelFont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

int CDatumLinesHost::AskCoupledCursorError()
{
    CCoupledCursorError dlg(&m_View);
    dlg.m_Choice = 0;
    dlg.DoModal();   // closing without OK keeps the preselected choice
    return dlg.m_Choice;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CSkelmora::CreateParts()
{
    InitViewCursors();
    m_pDatumLines = new CDatumLines;
    m_pParts = new CSkelmoraParts(*this);
}

void CSkelmora::DestroyParts()
{
    AnalysisWindows();   // the hub outlives every view
    delete m_pParts;
    m_pParts = nullptr;
    delete m_pDatumLines;
    m_pDatumLines = nullptr;
}

CDatumLinesHost& CSkelmora::GetDatumHost() const
{
    return m_pParts->m_DatumHost;
}

void CSkelmora::SetCursorArea(const CRect& r)
{
    if (m_pDatumLines)
        m_pDatumLines->SetArea(r);
}

// ---------------------------------------------------------------------------------------------------
// Broadcasts to the open analysis windows

void CSkelmora::UpdateEventWindows()
{
    AnalysisWindows().BroadcastEventsChanged(this, [this] {
        InvalidateView();
        m_Doc.SetModifiedFlag(true);
    });
}

void CSkelmora::BroadcastTimeWindow()
{
    AnalysisWindows().BroadcastTimeWindow(this);
}

void CSkelmora::BroadcastVertDisplay()
{
    AnalysisWindows().BroadcastVertDisp(this);
}

void CSkelmora::BroadcastActivation()
{
    AnalysisWindows().BroadcastActivation(this, [this] {
        m_HighlightChan = m_HighlightEvent = -1;
        InvalidateView();
    });
}

void CSkelmora::BroadcastResize()
{
    AnalysisWindows().ViewResized(this, GetNumVertCursors());
}

// ---------------------------------------------------------------------------------------------------
// Keys, right button, context menu

bool CSkelmora::OnKeyDownPart(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (e->key() == Qt::Key_Escape) {
        // Esc ends every mouse mode, a pending cursor mode, and clears the highlighted event.
        m_pDatumLines->CancelPending(m_pParts->m_DatumHost);
        CancelMouseMode();
        SetHighlightedEvent(-1, -1);
        return true;
    }
    // Characters typed without Ctrl or Alt (the numeric keypad's + - / * included).
    return mods == Qt::NoModifier && OnChar(e->text());
}
