/*
 * Shows one axis range as a bracket with two number boxes and lets the user change it by typing,
 * dragging or menu. m_Min and m_Max hold the range; UpdateData copies it to the boxes or reads it
 * back, and puts the old pair back when the new one is refused. Typed limits arrive through
 * OnEditLostFocus and dragged ones through CAxisScaleDrag, which lives from press to release; both
 * normally end in the VertAxisScaled signal. Menu choices and clicks in the left half only emit
 * signals and leave the range alone. Arrange is the one source of the layout, shared by painting,
 * resizing and the width calculation, so a change there reaches all three.
 */
#include "view/ViewCursorIds.h"
#include "view/VertAxis.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "kit/DrawnRecord.h"
#include "kit/MouseGesture.h"
#include "kit/TrackCursor.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "view/TraceLayout.h"

const char* const kAxisLimitsCrossedText =
    "Maximum value should be greater than minimum value.\nPlease change one of them.";

namespace {

// Largest number of significant figures the resolution question goes up to.
constexpr int kMaxSigFigs = 6;

// One or more figures gives that many significant figures; zero or less gives the general format
// with 15 digits.
QString Limit(double v, int figures)
{
    return QString::fromStdString(figures >= 1 ? FormatDoubleSig(v, figures) : FormatGeneral(v, 15));
}

} // namespace

CVertAxis::CVertAxis(const QBrush* pBrush, QWidget* parent) : QWidget(parent), m_pBrush(pBrush)
{
    // The range and brush are already set by the initializer list, which matters because
    // CreateEdits ends by writing the limits into the new boxes.
    CreateEdits();
}

// The control id is not copied either: the new axis has id 0 until SetDlgCtrlID is called, and its
// Tab signals carry that id.
CVertAxis::CVertAxis(const CVertAxis& other, QWidget* parent)
    : QWidget(parent), m_Min(other.m_Min), m_Max(other.m_Max), m_Scale(other.m_Scale),
      m_bSelected(other.m_bSelected), m_Label(other.m_Label), m_pBrush(other.m_pBrush), m_pView(other.m_pView)
{
    CreateEdits();
}

CVertAxis::~CVertAxis() = default;

void CVertAxis::CreateEdits()
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Min first, then Max, both right-aligned at the top until the first resize.
    m_pMinEdit = new CDoubleEdit(m_pBrush, this);
    m_pMaxEdit = new CDoubleEdit(m_pBrush, this);
    const struct {
        CDoubleEdit* edit;
        int id;
    } edits[] = {{m_pMinEdit, IDC_AXIS_MIN}, {m_pMaxEdit, IDC_AXIS_MAX}};
    // Both boxes share the same slots; OnTabInEdit tells them apart by the id set here.
    for (const auto& e : edits) {
        e.edit->SetDlgCtrlID(e.id);
        e.edit->setAlignment(Qt::AlignRight);
        e.edit->setGeometry(2, 11, 53, 20);
        e.edit->setFrame(true);
        connect(e.edit, &CDoubleEdit::EditLostFocus, this, &CVertAxis::OnEditLostFocus);
        connect(e.edit, &CDoubleEdit::TabInEdit, this, &CVertAxis::OnTabInEdit);
        // Wider or narrower limits may change the width of the axis column.
        connect(e.edit, &QLineEdit::textChanged, this, [this] {
            // The view is looked up when the text changes, not when connecting, since SetOwnerView
            // may come after construction.
            if (m_pView) m_pView->OnAxisTextChanged();
        });
    }
    // Must be set before the call below: UpdateData returns at once while it is 0, and the boxes
    // would stay without their limits.
    m_bCreated = 1;
    UpdateData(false);
}

int CVertAxis::GetMargin() const { return m_pView ? m_pView->GetAxisMargin() : kAxisMargin; }

// The figure count belongs to the document, so all axes of a view share it; an axis without a view
// has no document to ask and uses 0.
int CVertAxis::SigFigs() const { return m_pView ? m_pView->GetDocument()->GetAxisScaleFigures() : 0; }

void CVertAxis::SetLabel(const QString& label)
{
    m_Label = label;
    update();
}

void CVertAxis::SetBrush(const QBrush* pBrush)
{
    // Only the pointer is stored, so the brush must outlive the axis or be replaced first.
    // ApplyBrush reads the member, hence the order.
    m_pBrush = pBrush;
    ApplyBrush();
    update();
}

void CVertAxis::ApplyBrush()
{
    // The edits show the brush through their palette.
    for (CDoubleEdit* e : {m_pMinEdit, m_pMaxEdit}) {
        QPalette pal = e->palette();
        // Without a brush the boxes go back to the application's default base colour.
        pal.setBrush(QPalette::Base, m_pBrush ? *m_pBrush : QPalette().brush(QPalette::Base));
        e->setPalette(pal);
    }
}

// Giving Tab as the reason makes a line edit select its whole text, so typing replaces the old
// limit.
void CVertAxis::SetFocusMax() { m_pMaxEdit->setFocus(Qt::TabFocusReason); }

void CVertAxis::SetFocusMin() { m_pMinEdit->setFocus(Qt::TabFocusReason); }

// Works in three stages: exchange the values, restore the old pair on refusal, then make sure the
// two texts differ. The last stage runs in both directions, so merely showing limits can also
// raise the resolution question. A true result means the limits are in force, even if they still
// read alike.
bool CVertAxis::UpdateData(bool saveAndValidate)
{
    if (!m_bCreated) return false;
    int n = SigFigs();
    // The exchange writes straight into the members, so the old pair has to be saved before it
    // starts.
    const double oldMax = m_Max, oldMin = m_Min;
    const bool ok = RunDataExchange(this, saveAndValidate, [&](CDataExchange* pDX) {
        DDX_DoubleSig(pDX, m_pMaxEdit, m_Max, n);
        DDX_DoubleSig(pDX, m_pMinEdit, m_Min, n);
        // Checked after both fields, as it compares the two values just read. Equal limits are
        // refused too: 5 and 5 would give an empty range. Limits that are only being shown are not
        // checked.
        if (pDX->m_bSaveAndValidate && m_Min >= m_Max) {
            Host().MessageBox(kAxisLimitsCrossedText, MB_ICONEXCLAMATION);
            pDX->Fail(m_pMinEdit);
        }
    });
    if (!ok) {
        // The refused pair is not kept: the axis goes on drawing with the limits it had, and both boxes
        // show them again (the box refused keeps the focus, its text selected).
        m_Max = oldMax;
        m_Min = oldMin;
        // Runs in the showing direction, so the crossed-limits check is skipped and no second
        // message appears.
        RunDataExchange(this, false, [&](CDataExchange* pDX) {
            DDX_DoubleSig(pDX, m_pMaxEdit, m_Max, n);
            DDX_DoubleSig(pDX, m_pMinEdit, m_Min, n);
        });
        for (CDoubleEdit* e : {m_pMaxEdit, m_pMinEdit})
            if (e->hasFocus()) e->selectAll();
        return false;
    }
    // Compares the texts, not the numbers: 1.00012 and 1.00018 are a valid range but read alike at
    // 3 figures.
    if (m_pMaxEdit->text() != m_pMinEdit->text()) return true;
    // Both limits read alike at this resolution.
    if (n > 0) {
        // Any answer but Yes keeps the resolution and accepts the limits as they are.
        if (Host().MessageBox("The maximum - minimum difference values in at least one axis is too small to show in "
                              "the scale labels at the current resolution.\nIncrease the resolution?",
                              MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return true;
        // Looks for the smallest count that separates the limits. With 1.00012 and 1.00018 at 3
        // figures, 4 still gives 1.000 twice, while 5 gives 1.0001 and 1.0002, so the document is
        // set to 5.
        while (n < kMaxSigFigs) {
            ++n;
            if (FormatDoubleSig(m_Min, n) != FormatDoubleSig(m_Max, n)) {
                if (m_pView) m_pView->GetDocument()->SetAxisScaleFigures(n);
                m_pMaxEdit->setText(Limit(m_Max, n));
                m_pMinEdit->setText(Limit(m_Min, n));
                return true;
            }
        }
    }
    // Reached when the count was already 0 or when not even six figures separate the limits. Fixed
    // decimals can still do it for large numbers: 1000000.1 and 1000000.2 agree in six figures but
    // differ in the first decimal.
    if (m_pView) m_pView->GetDocument()->SetAxisScaleFigures(0);
    m_pMaxEdit->setText(QString::fromStdString(FormatFixed(m_Max, 6)));
    m_pMinEdit->setText(QString::fromStdString(FormatFixed(m_Min, 6)));
    if (m_pMaxEdit->text() == m_pMinEdit->text())
        Host().MessageBox("The maximum - minimum difference values in at least one axis is too small to show in the "
                          "scale labels, even at maximum resolution.",
                          MB_ICONEXCLAMATION);
    return true;
}

void CVertAxis::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const int w = width(), h = height(), m = GetMargin();
    SDrawnAxis& axis = BeginDrawnRecord(this).axes.emplace_back();
    axis.name = QStringLiteral("axis");
    axis.min = m_Min;
    axis.max = m_Max;
    // Only boxes on show are recorded, so a very short axis contributes its range but no limit
    // texts.
    for (const CDoubleEdit* e : {m_pMinEdit, m_pMaxEdit})
        if (e && e->isVisible()) axis.labels.push_back(EditLabel(e));
    const QBrush brush = m_pBrush ? *m_pBrush : QBrush(Qt::white);
    dc.fillRect(rect(), brush);
    dc.setPen(Qt::black);
    // With w = 60, h = 200 and m = 10 the corners are (49, 10), (59, 10), (59, 190) and (49, 190).
    const QPoint bracket[] = {{w - 11, m}, {w - 1, m}, {w - 1, h - m}, {w - 11, h - m}};
    dc.drawPolyline(bracket, 4);
    QString text = m_Label;
    // A selected axis without a label shows a star, as its selection would otherwise be invisible.
    // Arrange reserves room by the same rule.
    if (text.isEmpty() && m_bSelected) text = QStringLiteral("*");
    dc.setPen(m_bSelected ? QColor(0, 0, 0) : QColor(192, 192, 192));
    dc.setFont(font());
    dc.drawText(Arrange(w, h).label, Qt::AlignLeft | Qt::AlignTop, text);
}

// Lays everything out from r instead of the window, so the picture may have another size. The
// limits are drawn as plain text taken from the boxes, because child widgets do not paint into a
// foreign painter.
void CVertAxis::Draw(QPainter& dc, const CRect& r) const
{
    const int m = GetMargin();
    dc.save();
    // Width 0 is a cosmetic pen: the line stays one pixel wide however the painter is scaled.
    dc.setPen(QPen(Qt::black, 0));
    const QPoint bracket[] = {
        {r.right - 11, r.top + m}, {r.right - 1, r.top + m}, {r.right - 1, r.bottom - m}, {r.right - 11, r.bottom - m}};
    dc.drawPolyline(bracket, 4);
    dc.setFont(font());
    const QFontMetrics fm = dc.fontMetrics();
    QString text = m_Label;
    if (text.isEmpty() && m_bSelected) text = QStringLiteral("*");
    // The text boxes are far wider than needed and fixed at their right edge, so long texts grow
    // to the left unclipped. With r.right = 60 the limits end at 46 and the label at 40.
    const int big = 10000;
    dc.drawText(QRect(r.right - 20 - big, r.top + r.Height() / 2 - 8, big, fm.height()), Qt::AlignRight | Qt::AlignTop,
                text);
    dc.drawText(QRect(r.right - 14 - big, r.top + m, big, fm.height()), Qt::AlignRight | Qt::AlignTop,
                m_pMaxEdit->text());
    dc.drawText(QRect(r.right - 14 - big, r.bottom - m - fm.height(), big, fm.height()),
                Qt::AlignRight | Qt::AlignBottom, m_pMinEdit->text());
    dc.restore();
}

int CVertAxis::EditWidth() const
{
    return std::max({53, m_pMaxEdit->WidthFor(m_pMaxEdit->text()), m_pMinEdit->WidthFor(m_pMinEdit->text())});
}

// Picks one of three layouts by height alone; the width only sets the sizes inside it.
// RequiredWidth depends on this.
CVertAxis::SBoxes CVertAxis::Arrange(int w, int h) const
{
    SBoxes b;
    const int ew = std::max(53, w - 7);
    const QFontMetrics fm(font());
    const int lh = m_Label.isEmpty() && !m_bSelected ? 0 : fm.height();
    const int lw = fm.horizontalAdvance(m_Label.isEmpty() ? QStringLiteral("*") : m_Label);
    // Roomy: the edits at their usual places, the label between them.
    if (h >= 31 + lh + 4 + 22) {
        b.max = QRect(2, 11, ew, 20);
        b.min = QRect(2, h - 22, ew, 20);
        b.label = QRect(2, h / 2 - 8, w - 4, lh);
        if (b.label.top() < 31) b.label.moveTop(31);
        return b;
    }
    // Short: the edits as low as their text allows, at the top and the bottom.
    const int eh = std::min(20, m_pMaxEdit->minimumSizeHint().height());
    if (h >= 2 * eh) {
        b.max = QRect(2, 0, ew, eh);
        b.min = QRect(2, h - eh, ew, eh);
        // With boxes 18 high and a label of 15, a height of 60 leaves 24 between them and the
        // label starts at 22; a height of 40 leaves only 4, so it goes beside them.
        if (h - 2 * eh >= lh) {
            b.label = QRect(2, eh + (h - 2 * eh - lh) / 2, w - 4, lh);
        } else {
            // Beside the edits, in the middle of the window (the column is widened for it).
            b.max.setWidth(std::max(53, w - 7 - lw - 4));
            b.min.setWidth(b.max.width());
            b.label = QRect(b.max.right() + 3, (h - lh) / 2, lw + 1, lh);
        }
        return b;
    }
    b.editsShown = false;
    if (lh <= h) b.label = QRect(2, (h - lh) / 2, w - 4, lh);   // else no room even for the label
    return b;
}

// Arranges once at a trial width to learn which layout this height gives, then adds what that
// layout needs; one pass is enough as the layout does not depend on the width. A left edge beyond
// 2 marks the label beside the boxes. For boxes of 70 and a label of 20 the result is 101, from
// which Arrange gets back 101 - 7 - 20 - 4 = 70.
int CVertAxis::RequiredWidth(int h) const
{
    const int ew = EditWidth();
    int w = ew + 7;
    const SBoxes b = Arrange(w, h);
    const QFontMetrics fm(font());
    const int lw = fm.horizontalAdvance(m_Label.isEmpty() ? QStringLiteral("*") : m_Label);
    if (!b.editsShown) w = lw + 16;
    else if (b.label.left() > 2) w = ew + 7 + lw + 4;
    return std::max(kAxisWindowWidth, w);
}

void CVertAxis::resizeEvent(QResizeEvent*)
{
    const SBoxes b = Arrange(width(), height());
    m_pMaxEdit->setGeometry(b.max);
    m_pMinEdit->setGeometry(b.min);
    m_pMaxEdit->setVisible(b.editsShown);
    m_pMinEdit->setVisible(b.editsShown);
    // An empty tooltip removes the one set while the axis was too short for its boxes.
    setToolTip(b.editsShown ? QString()
                            : m_Label + QLatin1Char(' ') + m_pMaxEdit->text() + QStringLiteral(" .. ") + m_pMinEdit->text());
}

// ---------------------------------------------------------------------------------------------------
// The scale drag: a press in the right half keeps its row and the half of the window it is in (the
// pointer is clamped there in software); the cursor shows whether the release will shrink or widen
// the range; the release scales it about its centre.

class CAxisScaleDrag : public CMouseGesture {
public:
    explicit CAxisScaleDrag(CVertAxis& axis) : m_Axis(axis) {}

    EGesture Press(const CPoint& p) override
    {
        // Missed makes mousePressEvent treat the press as a click that selects the axis.
        if (p.x < m_Axis.width() / 2)
            return EGesture::Missed;
        m_DragStartY = p.y;
        // The centre row counts as upper: at height 200 that is row 100, and row 101 begins the
        // lower half.
        m_bDragUpper = p.y <= m_Axis.height() / 2;
        m_Axis.setCursor(CursorFromId(IDC_MAGNIFY));
        return EGesture::Held;
    }
    void Drag(const CPoint& p) override
    {
        const int y = Clamped(p.y);
        const bool down = y > m_DragStartY, up = y < m_DragStartY;
        int id = IDC_MAGNIFY;
        // Moving away from the centre shows the zoom-in cursor and moving towards it zoom-out, so
        // up and down swap meaning between the halves.
        if (m_bDragUpper) id = down ? IDC_MAGNIFY_OUT : up ? IDC_MAGNIFY_IN : IDC_MAGNIFY;
        else id = down ? IDC_MAGNIFY_IN : up ? IDC_MAGNIFY_OUT : IDC_MAGNIFY;
        m_Axis.setCursor(CursorFromId(id));
    }
    EGesture Release(const CPoint& p) override
    {
        // Comes before the factor test so that a drag without effect also gives the normal cursor
        // back.
        m_Axis.unsetCursor();
        // A drag pressed or released on the centre row has no factor: the range stays.
        const std::optional<double> factor = ScaleDragFactor(m_Axis.height() / 2, m_DragStartY, Clamped(p.y));
        if (!factor) return EGesture::Done;
        // Stored in the axis because the signal below passes its address, which must stay valid
        // after this drag object is gone.
        m_Axis.m_Scale = *factor;
        const CAxisRange r = ScaleRange({m_Axis.m_Max, m_Axis.m_Min}, m_Axis.m_Scale);
        m_Axis.m_Max = r.max;
        m_Axis.m_Min = r.min;
        // The boxes are refreshed before the signal, so a directly connected receiver finds range
        // and texts in step.
        m_Axis.UpdateData(false);
        emit m_Axis.VertAxisScaled(&m_Axis, &m_Axis.m_Scale);
        return EGesture::Done;
    }
    void Cancel() override { m_Axis.unsetCursor(); }

private:
    // The row kept within the half of the window where the drag began.
    int Clamped(int y) const
    {
        const int c = m_Axis.height() / 2;
        // At height 200 an upper drag stays within rows 0 to 100 and a lower one within 101 to
        // 199. The inner max keeps the upper bound from falling below the lower one in a tiny
        // window, which std::clamp does not allow.
        return m_bDragUpper ? std::clamp(y, 0, c) : std::clamp(y, c + 1, std::max(c + 1, m_Axis.height() - 1));
    }

    CVertAxis& m_Axis;
    int m_DragStartY = 0;
    bool m_bDragUpper = false;   // the drag began at or above the centre row
};

void CVertAxis::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    auto drag = std::make_unique<CAxisScaleDrag>(*this);
    if (drag->Press(CPoint(p.x(), p.y())) == EGesture::Held) {
        // Only a held press is stored; a non-null pointer is what makes the move and release
        // handlers act.
        m_pScaleDrag = std::move(drag);
        return;
    }
    m_pScaleDrag.reset();
    emit VertAxisClicked(this, (e->modifiers() & Qt::ControlModifier) != 0);
}

void CVertAxis::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pScaleDrag) return QWidget::mouseMoveEvent(e);
    m_pScaleDrag->Drag(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CVertAxis::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pScaleDrag || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Taken out of the member first, so the axis already counts as not dragging while Release
    // emits its signal; the object is destroyed on return.
    const std::unique_ptr<CAxisScaleDrag> drag = std::move(m_pScaleDrag);
    drag->Release(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CVertAxis::contextMenuEvent(QContextMenuEvent* e)
{
    // The commands act on the traces of a view, so an axis without one has no menu.
    if (!m_pView) return;
    QMenu menu(this);
    const struct {
        const char* text;
        const char* status;
        int id;
    } items[] = {
        {"Autoscale", "Autoscale traces on this axis", ID_AXIS_AUTOSCALE},
        {"Increase gain", "Increase gain of traces on this axis", ID_AXIS_INC_GAIN},
        {"Decrease gain", "Decrease gain of traces on this axis", ID_AXIS_DEC_GAIN},
        {"Move up", "Move traces on this axis up", ID_AXIS_MOVE_UP},
        {"Move down", "Move traces on this axis down", ID_AXIS_MOVE_DOWN},
    };
    for (const auto& it : items) {
        QAction* a = menu.addAction(QString::fromLatin1(it.text));
        a->setStatusTip(QString::fromLatin1(it.status));
        const int id = it.id;
        connect(a, &QAction::triggered, this, [this, id] { OnContextCommand(id); });
    }
    // Blocks until the menu closes, so the menu can live on the stack and the chosen action fires
    // before this returns.
    menu.exec(e->globalPos());
}

// Relies on the ids being consecutive: ID_AXIS_DEC_GAIN is two after ID_AXIS_AUTOSCALE and becomes
// action 2.
void CVertAxis::OnContextCommand(int id) { emit VertAxisCommand(this, id - ID_AXIS_AUTOSCALE); }

void CVertAxis::OnEditLostFocus(int)
{
    const double oldMax = m_Max, oldMin = m_Min;
    if (!UpdateData(true)) return;
    // Leaving a box without changing its value must not count as a rescale.
    if (m_Max == oldMax && m_Min == oldMin) return;
    update();   // the axis drawn at its new limits
    // A true result means the view has dealt with the new limits itself, so the signal is not sent
    // as well.
    if (m_pView && m_pView->VertAxisEditLostFocus(this)) return;
    emit VertAxisScaled(this, &m_Scale);
}

// Forward order is Max, then Min, then out of the axis with 0; backward it is Min, then Max, then
// out with 1. The parent gets the axis id to find the neighbour.
void CVertAxis::OnTabInEdit(int backwards, int id)
{
    if (id == IDC_AXIS_MAX) {
        if (backwards) emit TabInEdit(1, m_nID);
        else SetFocusMin();
    } else {
        if (backwards) SetFocusMax();
        else emit TabInEdit(0, m_nID);
    }
}
