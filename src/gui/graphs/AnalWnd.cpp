/*
 * Lets the user choose which part of a recording is analysed and turns that choice into a range of
 * samples, events or times. A radio click or a finished time edit pulls the controls into m_Range
 * through UpdateData and then emits AnalWndChanged, while SetMode and SetTimes push values from
 * m_Range out to the controls. The range methods store no result: each call combines m_Range with
 * the document and the current view times, and gives a fixed pair when there is no document.
 */
#include "graphs/AnalWnd.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "kit/DataExchange.h"
#include "kit/LinkedLimits.h"
#include "kit/MessageBox.h"

cAnalWnd::cAnalWnd(QWidget* parent) : CExTooltipDialog(parent)
{
    // Plain widget flags replace the dialog's window flags, so it sits inside its parent and does
    // not open as a window of its own.
    setWindowFlags(Qt::Widget);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("Analysis window"), this);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    // The order fixes the mode numbers: the index of the checked button is stored directly as
    // m_Range.m_nMode.
    const char* names[3] = {"Whole file", "Visible screen", "User time"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_pMode[i] = new QRadioButton(tr(names[i]), box);
        m_pMode[i]->setObjectName(QStringLiteral("analWndMode%1").arg(i));
        group->addButton(m_pMode[i], i);
        grid->addWidget(m_pMode[i], i, 0);
        // Qt emits clicked for user clicks but not for setChecked, so showing a mode from code
        // does not report a change. EnableTimes reads m_Range, so UpdateData has to store the new
        // mode first.
        connect(m_pMode[i], &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            EnableTimes();
            emit AnalWndChanged();
        });
    }
    m_pStartLabel = new QLabel(tr("Start"), box);
    m_pStart = new QLineEdit(box);
    m_pStart->setObjectName(QStringLiteral("analWndStart"));
    m_pEndLabel = new QLabel(tr("End"), box);
    m_pEnd = new QLineEdit(box);
    m_pEnd->setObjectName(QStringLiteral("analWndEnd"));
    grid->addWidget(m_pStartLabel, 0, 1);
    grid->addWidget(m_pStart, 0, 2);
    grid->addWidget(m_pEndLabel, 1, 1);
    grid->addWidget(m_pEnd, 1, 2);
    m_pTimes = new CLinkedLimits(m_pStart, tr("Start"), m_pEnd, tr("End"),
                                 QString::fromLatin1(kAnalWndStartAfterEnd) + '.', this);
    connect(m_pStart, &QLineEdit::editingFinished, this, [this] { OnKillFocus(true); });
    connect(m_pEnd, &QLineEdit::editingFinished, this, [this] { OnKillFocus(false); });
    m_pMode[0]->setChecked(true);
    EnableTimes();
}

bool cAnalWnd::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pMode[0], tr("Analyse data in whole file."));
    AddToolTip(m_pMode[1], tr("Analyse data visible on screen."));
    AddToolTip(m_pMode[2], tr("Analyse data between user-defined start/end times."));
    AddToolTip(m_pStart, tr("Enter analysis start time."));
    AddToolTip(m_pEnd, tr("Enter analysis end time."));
    if (!m_pDoc) m_pDoc = GetActiveDataDoc();
    UpdateData(false);
    return true;
}

void cAnalWnd::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pMode[i]->isChecked()) m_Range.m_nMode = i;
    } else {
        // The test guards the array index; a mode outside 0 to 2 leaves the buttons as they are.
        if (m_Range.m_nMode >= 0 && m_Range.m_nMode < 3) m_pMode[m_Range.m_nMode]->setChecked(true);
    }
    // The old pair is copied before DDX_Text overwrites it, so that Exchange can fall back on it.
    // With 0 and 50 stored, typing 80 as the start makes 80 < 50 false and the window keeps 0 and
    // 50. Equal times fail the test as well.
    const float start = m_Range.m_fStart, end = m_Range.m_fEnd;
    DDX_Text(pDX, m_pStart, m_Range.m_fStart);
    DDV_MinMaxFloat(pDX, m_pStart, m_Range.m_fStart, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pEnd, m_Range.m_fEnd);
    DDV_MinMaxFloat(pDX, m_pEnd, m_Range.m_fEnd, 0.0f, FLT_MAX);
    // Crossed times stay as typed, marked, and the window keeps the last pair in order.
    m_pTimes->Exchange(pDX, m_Range.m_fStart, m_Range.m_fEnd, start, end, m_Range.m_fStart < m_Range.m_fEnd);
}

// Outside user time the edits are greyed but stay visible and keep their text.
void cAnalWnd::EnableTimes()
{
    const bool user = m_Range.m_nMode == CAnalWndRange::kUserTime;
    for (QWidget* w : {static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pEnd),
                       static_cast<QWidget*>(m_pStartLabel), static_cast<QWidget*>(m_pEndLabel)})
        w->setEnabled(user);
}

// The mode is stored before UpdateData(false), which checks the button from m_Range. Without
// notify no signal goes out, so the caller has to refresh its own results.
void cAnalWnd::SetMode(int mode, bool notify)
{
    m_Range.m_nMode = mode;
    UpdateData(false);
    EnableTimes();
    if (notify) emit AnalWndChanged();
}

// Emits no signal; a host that needs new results after this call must ask for the range itself.
void cAnalWnd::SetTimes(float start, float end)
{
    m_Range.m_fStart = start;
    m_Range.m_fEnd = end;
    UpdateData(false);
}

// Serves both edits and ignores which one finished, because UpdateData reads the two together.
// Moving from 0-50 to 80-100 by typing the start first gives no signal at 80, then one signal when
// 100 completes the pair.
void cAnalWnd::OnKillFocus(bool)
{
    // Start at or after end: kept as typed and marked (the other time may be typed next).
    if (!UpdateData(true) || m_pTimes->IsCrossed()) return;
    emit AnalWndChanged();
}

bool cAnalWnd::CheckTimes()
{
    return m_pTimes->CheckInUse();
}

// Asked afresh on each call, so the ranges follow the view as it scrolls or zooms.
std::pair<double, double> cAnalWnd::ViewTimes() const
{
    if (!m_pDoc) return {-1.0, -1.0};
    return m_pDoc->GetActiveViewTimeRange();
}

// Without a document this gives 0, 0, whereas the event and time ranges give -1, -1; callers have
// to test for the right pair.
std::pair<int, int> cAnalWnd::GetSampleRange() const
{
    if (!m_pDoc) return {0, 0};
    const auto [a, b] = ViewTimes();
    return m_Range.GetSampleRange(*m_pDoc, a, b);
}

std::pair<int, int> cAnalWnd::GetDocEventRange(int chan) const
{
    if (!m_pDoc) return {-1, -1};
    const auto [a, b] = ViewTimes();
    return m_Range.GetDocEventRange(*m_pDoc, chan, a, b);
}

std::pair<int, int> cAnalWnd::GetEventRange(int chan) const
{
    if (!m_pDoc) return {-1, -1};
    const auto [a, b] = ViewTimes();
    return m_Range.GetEventRange(*m_pDoc, chan, a, b);
}

std::pair<float, float> cAnalWnd::GetTimeRange() const
{
    if (!m_pDoc) return {-1.0f, -1.0f};
    const auto [a, b] = ViewTimes();
    return m_Range.GetTimeRange(*m_pDoc, a, b);
}
