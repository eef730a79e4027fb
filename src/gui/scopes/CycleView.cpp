/*
 * Superimposes a list of the active view's traces in one plot and keeps the numbers beside it in
 * step with what is drawn. Three members carry the state: m_Traces holds zero-based trace indexes,
 * m_Selected is the highlighted trace, and m_Position is where that trace stands in the list. A
 * handler changes them together, then ShowValues rewrites the edits and the plot receives the new
 * list or position. ResetToView starts the state afresh when another view becomes active. Trace
 * numbers on screen are one-based, so m_Selected is shifted by one on the way in and out.
 */
#include "scopes/CycleView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NumberLists.h"
#include "export/PictureExport.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"
#include "scopes/TraceViewSuper.h"
#include "view/Skelmora.h"
#include "view/TraceFormatRules.h"
#include "view/VertAxis.h"

namespace {

const char* const kCycleNotInList = "The selected trace is not in the range of traces displayed. Resetting.";

// The box belongs to parent, which deletes it, so the caller may keep a bare pointer.
QLineEdit* CycleReadOnly(QWidget* parent, const char* name, const QString& tip)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMaximumWidth(90);
    e->setToolTip(tip);
    return e;
}

}   // namespace

// Builds and connects the controls before ResetToView, which writes to nearly all of them, and
// registers with the hub last, so that no broadcast can arrive while the window is half built.
CCycleView::CCycleView(CSkelmora* view, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Cycle Trace View"));
    setObjectName(QStringLiteral("CCycleView"));
    // Closing destroys the window, so it has to be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(420, 300);
    resize(720, 480);
    auto* layout = new QHBoxLayout(this);
    m_pSuper = new CTraceViewSuper(this);
    m_pSuper->setObjectName(QStringLiteral("GraphWnd"));
    m_pSuper->setMinimumSize(200, 150);
    layout->addWidget(m_pSuper, 1);
    auto* side = new QGridLayout;
    layout->addLayout(side);
    // The row counter moves on with the last widget of a line; the widgets before it use the same
    // value and so share the row.
    int row = 0;
    m_pListEdit = new CEditEnter(this);
    m_pListEdit->setObjectName(QStringLiteral("traceList"));
    m_pListEdit->setToolTip(tr("List of traces to display. Hyphenate for range, space to separate"));
    side->addWidget(new QLabel(tr("Trace list"), this), row, 0);
    side->addWidget(m_pListEdit, row++, 1, 1, 2);
    m_pSelEdit = new CEditEnter(this);
    m_pSelEdit->setObjectName(QStringLiteral("selectedTrace"));
    m_pSelEdit->setMaximumWidth(70);
    m_pSelEdit->setToolTip(tr("ID of selected trace"));
    m_pSpin = new CSpinButton(m_pSelEdit);
    m_pSpin->setObjectName(QStringLiteral("selectedSpin"));
    m_pSpin->setToolTip(tr("Change ID of selected trace up or down"));
    side->addWidget(new QLabel(tr("Selected trace"), this), row, 0);
    side->addWidget(m_pSelEdit, row++, 1);
    // The selected trace's colour: its own or the user's; the others' likewise.
    m_pSelMode[0] = new QRadioButton(tr("Own colour"), this);
    m_pSelMode[1] = new QRadioButton(tr("User colour"), this);
    m_pSelColour = new CClrButton(tr("Col"), this);
    m_pSelColour->SetColour(0x000000, 0x0000FF);
    m_pSelColour->setToolTip(tr("User choice for selected trace. Click to change"));
    m_pSelMode[0]->setToolTip(tr("Colour selected trace with its own colour"));
    m_pSelMode[1]->setToolTip(tr("Colour selected trace from user choice"));
    m_pOtherMode[0] = new QRadioButton(tr("Own colours"), this);
    m_pOtherMode[1] = new QRadioButton(tr("User colour"), this);
    m_pOtherColour = new CClrButton(tr("Col"), this);
    m_pOtherColour->SetColour(0x000000, 0xDADADA);
    m_pOtherColour->setToolTip(tr("Colour of unselected traces. Click to change"));
    m_pOtherMode[0]->setToolTip(tr("Colour unselected traces with their own colours"));
    m_pOtherMode[1]->setToolTip(tr("Colour unselected traces from user choice"));
    // The four radio buttons have the same parent, and Qt would treat them as one exclusive set.
    // Two groups let the selected trace and the others each keep a choice of their own.
    auto* selGroup = new QButtonGroup(this);
    auto* otherGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        selGroup->addButton(m_pSelMode[i]);
        otherGroup->addButton(m_pOtherMode[i]);
    }
    side->addWidget(new QLabel(tr("Selected"), this), row, 0);
    side->addWidget(m_pSelMode[0], row, 1);
    side->addWidget(m_pSelMode[1], row + 1, 1);
    side->addWidget(m_pSelColour, row + 1, 2);
    row += 2;
    side->addWidget(new QLabel(tr("Others"), this), row, 0);
    side->addWidget(m_pOtherMode[0], row, 1);
    side->addWidget(m_pOtherMode[1], row + 1, 1);
    side->addWidget(m_pOtherColour, row + 1, 2);
    row += 2;
    // setChecked does not emit clicked, so the handlers connected below do not run for these first
    // choices. The colour button's enabling and the two plot flags are therefore set by hand to
    // agree with the radios.
    m_pSelMode[0]->setChecked(true);
    m_pOtherMode[1]->setChecked(true);
    m_pSelColour->setEnabled(false);
    m_pSuper->m_bHighlightOwnColour = true;
    m_pSuper->m_bOthersOwnColour = false;
    m_pThick = new QCheckBox(tr("Thick line"), this);
    // SetThick runs on a click and not for this first tick, so the tick has to agree with the
    // plot's own starting state.
    m_pThick->setChecked(true);
    m_pThick->setToolTip(tr("Check to draw selected trace with thicker line"));
    m_pShowCursors = new QCheckBox(tr("Show cursors"), this);
    m_pShowCursors->setObjectName(QStringLiteral("showCursors"));
    m_pShowCursors->setToolTip(tr("Show 2 horizontal limit cursors"));
    m_pLimit = new QPushButton(tr("Limit"), this);
    m_pLimit->setObjectName(QStringLiteral("limit"));
    m_pLimit->setToolTip(tr("Only show traces that cross one or both limit cursors"));
    side->addWidget(m_pThick, row++, 0, 1, 2);
    side->addWidget(m_pShowCursors, row, 0, 1, 2);
    side->addWidget(m_pLimit, row++, 2);
    m_pTime = CycleReadOnly(this, "time", tr("Time at mouse location"));
    m_pValue = CycleReadOnly(this, "yValue", tr("Y value at mouse location"));
    m_pCount = CycleReadOnly(this, "traceCount", tr("Number of traces in file"));
    side->addWidget(new QLabel(tr("Time"), this), row, 0);
    side->addWidget(m_pTime, row++, 1);
    side->addWidget(new QLabel(tr("Y val"), this), row, 0);
    side->addWidget(m_pValue, row++, 1);
    side->addWidget(new QLabel(tr("Trace count"), this), row, 0);
    side->addWidget(m_pCount, row++, 1);
    m_pSynch = new QPushButton(tr("Synch"), this);
    m_pSynch->setObjectName(QStringLiteral("synch"));
    m_pSynch->setToolTip(tr("Synchronize trace display in main chart view with this view"));
    m_pCopy = new QPushButton(tr("Copy"), this);
    m_pCopy->setToolTip(tr("Copy display as bitmap image"));
    auto* close = new QPushButton(tr("Close"), this);
    side->addWidget(m_pSynch, row, 0);
    side->addWidget(m_pCopy, row, 1);
    side->addWidget(close, row++, 2);
    // row now stands for the empty row under the buttons; it takes the spare height and keeps the
    // controls at the top.
    side->setRowStretch(row, 1);
    // Push buttons in a QDialog are auto-default, so Enter typed in one of the edits could
    // otherwise press one of them.
    for (QPushButton* b : {m_pLimit, m_pSynch, m_pCopy, close}) b->setAutoDefault(false);

    connect(m_pListEdit, &CEditEnter::KillFocus, this, &CCycleView::OnListChanged);
    connect(m_pSelEdit, &CEditEnter::KillFocus, this, &CCycleView::OnSelectedChanged);
    connect(m_pSpin, &CSpinButton::DeltaPos, this, &CCycleView::OnSpin);
    connect(m_pSuper, &CTraceViewSuper::TracePicked, this, &CCycleView::OnTracePicked);
    connect(m_pSuper, &CTraceViewSuper::MousePosition, this, &CCycleView::OnMousePosition);
    connect(m_pSuper, &CTraceViewSuper::MouseLeft, this, [this] {
        m_pTime->clear();
        m_pValue->clear();
    });
    connect(m_pSelColour, &QPushButton::clicked, this, [this] { OnColourButton(m_pSelColour, true); });
    connect(m_pOtherColour, &QPushButton::clicked, this, [this] { OnColourButton(m_pOtherColour, false); });
    for (int i = 0; i < 2; ++i) {
        // clicked fires once, for the button the user chose; toggled would also fire for the
        // button that is released. Index 0 is the own colour, 1 the user's colour.
        connect(m_pSelMode[i], &QRadioButton::clicked, this, [this, i] {
            m_pSelColour->setEnabled(i == 1);
            m_pSuper->m_bHighlightOwnColour = i == 0;
            m_pSuper->update();
        });
        connect(m_pOtherMode[i], &QRadioButton::clicked, this, [this, i] {
            m_pOtherColour->setEnabled(i == 1);
            m_pSuper->m_bOthersOwnColour = i == 0;
            m_pSuper->update();
        });
    }
    connect(m_pThick, &QCheckBox::clicked, this, [this](bool on) { m_pSuper->SetThick(on); });
    // Without a view there is nothing to put cursors on, so the tick is taken back. Limit filters
    // by the cursors and is therefore enabled just while they show.
    connect(m_pShowCursors, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_pView) {
            m_pShowCursors->setChecked(false);
            return;
        }
        m_pSuper->ShowCursors(on);
        m_pLimit->setEnabled(on);
    });
    connect(m_pLimit, &QPushButton::clicked, this, &CCycleView::OnLimit);
    connect(m_pSynch, &QPushButton::clicked, this, &CCycleView::OnSynch);
    connect(m_pCopy, &QPushButton::clicked, this, &CCycleView::OnCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    ResetToView(view);
    AnalysisWindows().Register(EAnalysisWnd::CycleView, this);
}

CCycleView::~CCycleView()
{
    // Taken off the hub before the members go, so that a later broadcast does not reach a
    // destroyed window.
    AnalysisWindows().Unregister(this);
}

// Binds to view, or to none when it is null. The cursors go off, the list becomes the view's full
// set of traces and the first one is selected; the user's colours are kept, since the buttons hold
// them.
void CCycleView::ResetToView(CSkelmora* view)
{
    m_pView = view;
    m_Selected = m_Position = 0;
    m_pShowCursors->setChecked(false);
    m_pSuper->ShowCursors(false);
    m_pLimit->setEnabled(false);
    // The pointer serves as the flag: null disables. The cursors box is left out of the list
    // because its own handler checks for a view.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pListEdit, m_pSelEdit, m_pSpin, m_pSynch}) w->setEnabled(view);
    m_Traces.clear();
    if (!view) {
        m_pSuper->Clear();
        m_pListEdit->clear();
        m_pSelEdit->clear();
        m_pCount->clear();
        return;
    }
    // The full list runs 0, 1, 2 and so on, so position and trace index agree here and the zeros
    // set above fit both. They part once the list has been edited.
    for (int t = 0; t < view->GetNumTraces(); ++t) m_Traces.push_back(t);
    m_pCount->setText(QString::number(view->GetNumTraces()));
    ShowValues();
    m_pSuper->SetData(m_Traces, 0, m_pSelColour->GetColour(), m_pOtherColour->GetColour(), view);
    SelectFirstAxis();
}

// Writes the members back to both edits, which also undoes a refused entry in the selected-trace
// box. With m_Selected 0 that box reads 1.
void CCycleView::ShowValues()
{
    m_pListEdit->setText(QString::fromStdString(FormatNumberList(m_Traces)).trimmed());
    m_pSelEdit->setText(QString::number(m_Selected + 1));
}

// Returns early when the active view is already the bound one, which keeps the user's list and
// selection. With no active view it goes on to ResetToView(nullptr), which also covers a bound
// view that has been destroyed.
void CCycleView::CheckChangeView()
{
    CSkelmora* active = GetActiveSkelmora();
    if (active && active == m_pView.data()) return;
    ResetToView(active);
}

void CCycleView::Redraw()
{
    m_pSuper->update();
}

// Sets the flags on the axes directly and tells the view once at the end, rather than once per
// axis. Slots without an axis are skipped.
void CCycleView::SelectFirstAxis()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    for (int p = 0; p < kViewMaxTraces; ++p)
        if (CVertAxis* axis = view->GetAxis(p)) axis->m_bSelected = p == 0 ? 1 : 0;
    view->AxisSelectionChanged();
    view->update();
}

// Text equal to the formatted current list means nothing was edited, so merely leaving the box
// does not rebuild the plot. A list that cannot be parsed leaves the members as they were.
void CCycleView::OnListChanged()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    const QString text = m_pListEdit->text().trimmed();
    if (text == QString::fromStdString(FormatNumberList(m_Traces)).trimmed()) return;
    std::vector<int> list;
    if (!ParseSortedNumberList(list, text.toStdString(), 1, view->GetNumTraces(), true)) return;
    m_Traces = list;
    // The selected trace is kept when the new list still has it, with its position worked out
    // again: trace 4 in the list {2, 4, 6} is at position 1. With {2, 6} the user is warned and
    // trace 2 at position 0 takes over.
    const auto it = std::find(m_Traces.begin(), m_Traces.end(), m_Selected);
    if (it != m_Traces.end()) {
        m_Position = int(it - m_Traces.begin());
    } else {
        AfxMessageBox(tr(kCycleNotInList), MB_ICONWARNING, QString(), this);
        m_Selected = m_Traces.front();
        m_Position = 0;
    }
    ShowValues();
    m_pSuper->SetTraces(m_Traces, m_Position);
}

// Takes a one-based number that must exist in the view and also be in the list; otherwise a
// message appears and the old number returns. With eight traces and the list {2, 4, 6}, entering 5
// selects trace 4 at position 1, while 4 means trace 3 and is refused.
void CCycleView::OnSelectedChanged()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    bool ok = false;
    const int number = m_pSelEdit->text().trimmed().toInt(&ok);
    if (!ok || number < 1 || number > view->GetNumTraces()) {
        AfxMessageBox(tr("Please enter an integer between 1 and %1.").arg(view->GetNumTraces()), MB_ICONEXCLAMATION,
                      QString(), this);
        ShowValues();
        return;
    }
    if (number - 1 == m_Selected) return;
    const auto it = std::find(m_Traces.begin(), m_Traces.end(), number - 1);
    if (it == m_Traces.end()) {
        AfxMessageBox(tr(kCycleNotInList), MB_ICONWARNING, QString(), this);
        ShowValues();
        return;
    }
    m_Selected = number - 1;
    m_Position = int(it - m_Traces.begin());
    m_pSuper->SetHighlight(m_Position);
}

// Moves one place in the list whatever the size of delta, and stops at either end without
// wrapping. From position 1 of {2, 4, 6}, a delta of 1 goes to position 0, trace 2, shown as 3.
void CCycleView::OnSpin(int delta)
{
    if (!m_pView || m_Traces.empty()) return;
    const int pos = delta >= 0 ? m_Position - 1 : m_Position + 1;
    if (pos < 0 || pos >= int(m_Traces.size())) return;
    m_Position = pos;
    m_Selected = m_Traces[std::size_t(pos)];
    ShowValues();
    m_pSuper->SetHighlight(m_Position);
}

// The pick comes from the plot, so just the numbers here follow it and nothing is sent back.
void CCycleView::OnTracePicked(int position)
{
    if (position == m_Position || position < 0 || position >= int(m_Traces.size())) return;
    m_Position = position;
    m_Selected = m_Traces[std::size_t(position)];
    ShowValues();
}

void CCycleView::OnMousePosition(QPoint p)
{
    if (!m_pView) return;
    const auto [time, value] = m_pSuper->PixelToData(p.x(), p.y());
    m_pTime->setText(QString::number(time, 'f', 3));
    m_pValue->setText(QString::number(value, 'f', 3));
}

// Replaces the list by the traces the plot reports. The first of them becomes the selection, even
// when the earlier selected trace is among them.
void CCycleView::OnLimit()
{
    const std::vector<int> list = m_pSuper->GetTracesCrossingCursors();
    if (list.empty()) {
        AfxMessageBox(tr("No traces passed the limits in the Cycle Trace View. Resetting."), MB_ICONWARNING, QString(),
                      this);
        return;
    }
    m_Traces = list;
    m_Selected = m_Traces.front();
    m_Position = 0;
    ShowValues();
    m_pSuper->SetData(m_Traces, 0, m_pSelColour->GetColour(), m_pOtherColour->GetColour(), m_pView.data());
    Redraw();
}

void CCycleView::OnSynch()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    // Every trace on the second axis and every axis hidden; then the first axis shown with the
    // listed traces on it.
    STraceFormatSettings s = view->GetTraceFormat();
    // axisNumber counts axes from 1 while shown is indexed from 0, so axis number 1 is shown[0].
    // With four traces and the list {0, 2}, axisNumber becomes 1, 2, 1, 2, and the unlisted traces
    // disappear with the hidden second axis. Settings not touched here keep the values read from
    // the view.
    s.axisNumber.fill(2);
    s.shown.fill(0);
    s.shown[0] = 1;
    for (int t : m_Traces) s.axisNumber[std::size_t(t)] = 1;
    view->ApplyTraceFormat(s);   // lays the axes out again
}

void CCycleView::OnCopy()
{
    CopyImageToClipboard(m_pSuper->grab().toImage());
}

// The button is also where the colour is kept: ResetToView and OnLimit read it back with
// GetColour. Cancelling the dialog changes nothing.
void CCycleView::OnColourButton(CClrButton* button, bool highlight)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    button->SetColour(0x000000, dlg.GetColour());
    if (highlight)
        m_pSuper->SetHighlightColour(dlg.GetColour());
    else
        m_pSuper->SetOtherColour(dlg.GetColour());
}

// The argument is not used; CheckChangeView asks for the active view itself, which also covers
// there being none.
void CCycleView::ViewActivated(ITraceView*)
{
    CheckChangeView();
}

void CCycleView::ViewChangedHorzDisp(ITraceView*)
{
    Redraw();
}

void CCycleView::ViewChangedVertDisp(ITraceView*)
{
    Redraw();
}
