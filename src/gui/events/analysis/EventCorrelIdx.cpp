/*
 * Collects the event starts and analysis ranges of the listed channels, converts the window times
 * to samples and lets CorrelIdxText build the result. Changes of method, window times, channel
 * list or analysis window all end in Calculate, which rebuilds the text from scratch. Calculate
 * reads the members and not the edit fields, so UpdateData(true) has to come first when a control
 * of this dialog was changed. The same stored text feeds the display and the Copy button.
 */
#include "events/analysis/EventCorrelIdx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/analysis/EventTimingCalc.h"
#include "events/edit/EventBaseSettings.h"
#include "export/PictureExport.h"
#include "graphs/AnalWnd.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanListEdit.h"
#include "kit/TabStops.h"
#include "numerics/Rounding.h"
#include "view/RadioIndex.h"

namespace {
// The dialog works on a list of channels, so the single source and the destination are switched
// off. Event times alone are compared, hence no parent trace is asked for.
std::unique_ptr<CEventBaseSettings> CorrelIdxSettings()
{
    auto s = std::make_unique<CEventBaseSettings>();
    s->m_HasSource = false;
    s->m_HasDest = false;
    s->m_HasSourceList = true;
    s->m_NeedParentTrace = false;
    return s;
}
}   // namespace

CEventCorrelIdx::CEventCorrelIdx(QWidget* parent) : CEventBaseDlg(CorrelIdxSettings(), parent)
{
    setWindowTitle(tr("Event Correlation Index"));
    setObjectName(QStringLiteral("CEventCorrelIdx"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* method = new QHBoxLayout;
    method->addWidget(new QLabel(tr("Method"), this));
    m_pMethod[0] = new QRadioButton(tr("Index"), this);
    m_pMethod[1] = new QRadioButton(tr("STTC"), this);
    method->addWidget(m_pMethod[0]);
    method->addWidget(m_pMethod[1]);
    m_pStartLabel = new QLabel(tr("start"), this);
    m_pStartEdit = new CEditEnter(this);
    m_pStartEdit->setObjectName(QStringLiteral("start"));
    m_pHalfEdit = new CEditEnter(this);
    m_pHalfEdit->setObjectName(QStringLiteral("halfWindow"));
    m_pEndLabel = new QLabel(tr("end"), this);
    m_pEndEdit = new CEditEnter(this);
    m_pEndEdit->setObjectName(QStringLiteral("end"));
    for (QWidget* w :
         {static_cast<QWidget*>(m_pStartLabel), static_cast<QWidget*>(m_pStartEdit), static_cast<QWidget*>(m_pHalfEdit),
          static_cast<QWidget*>(m_pEndLabel), static_cast<QWidget*>(m_pEndEdit)})
        method->addWidget(w);
    layout->addLayout(method);
    m_pAnalWnd = new cAnalWnd(this);
    layout->addWidget(m_pAnalWnd);
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setReadOnly(true);
    m_pResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pResult->setMinimumSize(360, 160);
    layout->addWidget(m_pResult, 1);
    auto* buttons = new QHBoxLayout;
    TabStops::AddControls(
        buttons, this,
        [this] {
            m_nTabWidth = TabStops::Wider(m_nTabWidth);
            TabStops::Apply(m_pResult, m_nTabWidth);
        },
        [this] {
            m_nTabWidth = TabStops::Narrower(m_nTabWidth);
            TabStops::Apply(m_pResult, m_nTabWidth);
        });
    auto* copy = new QPushButton(tr("Copy"), this);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this, [this] { CopyTextToClipboard(m_ResultText); });
    // OK closes the dialog only when the analysis window accepts its times; otherwise it stays
    // open for correction.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_pAnalWnd->CheckTimes()) accept();
    });
    // The order matters: the exchange sets m_nMethod, which both the choice of visible edits and
    // the calculation then read.
    for (QRadioButton* r : m_pMethod)
        connect(r, &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            ShowMethodEdits();
            Calculate();
        });
    for (CEditEnter* e : {m_pStartEdit, m_pEndEdit, m_pHalfEdit})
        connect(e, &CEditEnter::KillFocus, this, [this] { OnEditKillFocus(); });
    connect(m_pAnalWnd, &cAnalWnd::AnalWndChanged, this, [this] { Calculate(); });
}

bool CEventCorrelIdx::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    if (m_pListEdit)
        connect(m_pListEdit, &CEventChanListEdit::EventChanListChanged, this, [this](int) { Calculate(); });
    AddToolTip(m_pStartEdit, tr("Start time of correlation window relative to events in refence channel"));
    AddToolTip(m_pEndEdit, tr("End time of correlation window relative to events in reference channel"));
    AddToolTip(m_pHalfEdit, tr("Half-window duration for STTC calculation"));
    m_pAnalWnd->SetDoc(GetDoc());
    m_nTabWidth = 48;
    TabStops::Apply(m_pResult, m_nTabWidth);
    // The fields must show the members before the first calculation, and m_nMethod decides which
    // of them are visible.
    UpdateData(false);
    ShowMethodEdits();
    Calculate();
    return true;
}

void CEventCorrelIdx::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    DDX_RadioIndex(pDX, m_pMethod, 2, m_nMethod);
    DDX_Text(pDX, m_pStartEdit, m_fStart);
    DDX_Text(pDX, m_pEndEdit, m_fEnd);
    DDX_Text(pDX, m_pHalfEdit, m_fHalfWindow);
    // The half window is a positive time, at least 1e-5, because Calculate mirrors it around zero
    // to get both ends of the window.
    DDV_MinMaxFloat(pDX, m_pHalfEdit, m_fHalfWindow, 1e-5f, 3.4028235e38f);
}

void CEventCorrelIdx::OnEventChanChanged(int id, int chan)
{
    CEventBaseDlg::OnEventChanChanged(id, chan);
    Calculate();
}

// The start label does double duty: with STTC it reads "+/-" and stands before the half-window
// edit, as the start edit between them is hidden.
void CEventCorrelIdx::ShowMethodEdits()
{
    const bool sttc = m_nMethod == 1;
    m_pStartLabel->setText(sttc ? tr("+/-") : tr("start"));
    m_pHalfEdit->setVisible(sttc);
    m_pStartEdit->setVisible(!sttc);
    m_pEndEdit->setVisible(!sttc);
    m_pEndLabel->setVisible(!sttc);
}

// Leaving a field fires this even when nothing was typed. The old values are kept before the
// exchange overwrites them, and differences below 1e-7 in all three skip the recalculation.
void CEventCorrelIdx::OnEditKillFocus()
{
    const float s = m_fStart, e = m_fEnd, h = m_fHalfWindow;
    if (!UpdateData(true)) return;
    if (std::fabs(s - m_fStart) < 1e-7f && std::fabs(e - m_fEnd) < 1e-7f && std::fabs(h - m_fHalfWindow) < 1e-7f)
        return;
    Calculate();
}

void CEventCorrelIdx::Calculate()
{
    CDataDoc* doc = GetDoc();
    // Cleared first, so that without a document or channel list the display is emptied and shows
    // no stale result.
    m_ResultText.clear();
    if (doc && m_pListEdit) {
        const std::vector<int> list = m_pListEdit->GetChanList();
        // Window offsets in samples, rounded halves away from zero; a time far beyond the recording
        // saturates instead of wrapping round an int.
        const double si = doc->GetSampleInterval();
        // With a sample interval of 0.1 in the unit of the edits, -10 and 10 become -100 and 100
        // samples; a half window of 10 gives the same pair.
        long long w0 = 0, w1 = 0;
        if (m_nMethod == 0) {
            w0 = numerics::RoundToCount(m_fStart / si);
            w1 = numerics::RoundToCount(m_fEnd / si);
        } else {
            w1 = numerics::RoundToCount(m_fHalfWindow / si);
            w0 = -w1;
        }
        // Sized before the loop, so that none of the inner vectors moves while chans is being
        // filled from them.
        std::vector<std::vector<int>> starts(list.size());
        std::vector<SCorrelChan> chans;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int c = list[k];
            for (int i = 0; i < doc->GetNumEvents(c); ++i) starts[k].push_back(doc->GetEventStart(c, i));
            // All starts of the channel are handed over; first and last carry the part that lies
            // in the analysis window.
            const auto [first, last] = m_pAnalWnd->GetEventRange(c);
            chans.push_back({starts[k], first, last, EventChanLabel(c)});
        }
        const auto [s0, s1] = m_pAnalWnd->GetSampleRange();
        m_ResultText = QString::fromStdString(CorrelIdxText(chans, m_nMethod, s1 - s0, w0, w1));
    }
    m_pResult->setPlainText(m_ResultText);
}
