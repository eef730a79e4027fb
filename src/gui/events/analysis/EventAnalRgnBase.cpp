/*
 * Ties an event analysis dialog to a view and a time region and keeps a block of the events found
 * there. View notifications and changes of channel, trace or region lead to RetrieveData with a
 * reason code; it refreshes the dialog from the document and then calls FillEventBlock. Derived
 * analyses override RetrieveData and read GetEventBlock after calling this version. m_pView is the
 * view being followed, and CheckChangeView changes it together with the document.
 */
#include "events/analysis/EventAnalRgnBase.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cfloat>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/LinkedLimits.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

namespace {

// Lets OnEventChanChanged tell the gate edit from the channel edits that its base class handles,
// so it has to differ from their ids.
constexpr int kGateItem = 1672;
const char* const kEndBeforeStartText = "End analysis time must be after start analysis time.";

}   // namespace

CEventAnalRgnBase::CEventAnalRgnBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind,
                                     QWidget* parent)
    : CEventBaseNonModalDlg(std::move(settings), kind, parent)
{}

CEventAnalRgnSettings& CEventAnalRgnBase::RegionSettings() const
{
    return static_cast<CEventAnalRgnSettings&>(EventSettings());
}

// The block lives in the settings and is refilled in place, so its contents change with each
// FillEventBlock.
const CEventBlock& CEventAnalRgnBase::GetEventBlock() const
{
    return RegionSettings().m_Block;
}

// A dialog may leave this box out; the other methods test m_pRegion[0] to see whether it was
// created.
QGroupBox* CEventAnalRgnBase::CreateRegionBox()
{
    CEventAnalRgnSettings& s = RegionSettings();
    auto* box = new QGroupBox(tr("Analysis region"), this);
    auto* grid = new QGridLayout(box);
    const QString texts[4] = {tr("Whole file"), tr("Visible screen"), tr("User time"), tr("Gate chan")};
    // The index of a button is what DDX_RadioIndex stores in m_Region, so this order has to match
    // the region constants of CEventAnalRgnSettings.
    for (int i = 0; i < 4; ++i) {
        m_pRegion[i] = new QRadioButton(texts[i], box);
        grid->addWidget(m_pRegion[i], i, 0);
        connect(m_pRegion[i], &QRadioButton::clicked, this, &CEventAnalRgnBase::OnBnClickedRegion);
    }
    m_pUserStartEdit = new CEditEnter(box);
    m_pUserEndEdit = new CEditEnter(box);
    m_pUserStartText = new QLabel(tr("Start"), box);
    m_pUserEndText = new QLabel(tr("End"), box);
    grid->addWidget(m_pUserStartText, 2, 1);
    grid->addWidget(m_pUserStartEdit, 2, 2);
    grid->addWidget(m_pUserEndText, 2, 3);
    grid->addWidget(m_pUserEndEdit, 2, 4);
    for (CEditEnter* e : {m_pUserStartEdit, m_pUserEndEdit})
        connect(e, &CEditEnter::KillFocus, this, &CEventAnalRgnBase::OnEnKillfocusRegionTime);
    m_pRegionTimes = new CLinkedLimits(m_pUserStartEdit, tr("Start"), m_pUserEndEdit, tr("End"),
                                       QString::fromUtf8(kEndBeforeStartText), this);
    m_pGateEdit = new CEventChanEdit(box);
    m_pGateEdit->SetDlgCtrlID(kGateItem);
    m_pGateEdit->Init(s.m_GateChan, false);
    m_pGateCount = new QLineEdit(box);
    m_pGateCount->setReadOnly(true);
    m_pGateEdit->AttachCountEdit(m_pGateCount);
    grid->addWidget(m_pGateEdit, 3, 1);
    grid->addWidget(m_pGateCount, 3, 2);
    // Connected after Init, so putting in the stored gate channel can't start a retrieve.
    connect(m_pGateEdit, &CEventChanEdit::EventChanChanged, this, [this](int id, int c) { OnEventChanChanged(id, c); });
    return box;
}

bool CEventAnalRgnBase::OnInitDialog()
{
    CEventBaseNonModalDlg::OnInitDialog();
    m_pView = GetActiveTraceView();
    if (m_pRegion[0]) {
        AddToolTip(m_pRegion[0], tr("Analyse data from whole file"));
        AddToolTip(m_pRegion[1], tr("Analyse data visible in the active view"));
        AddToolTip(m_pRegion[2], tr("Analyse data within the user-specified time"));
        AddToolTip(m_pUserStartEdit, tr("Start time of user-specified analysis window"));
        AddToolTip(m_pUserEndEdit, tr("End time of user-specified analysis window"));
        AddToolTip(m_pRegion[3], tr("Analyse data within events in the gate channel"));
        AddToolTip(m_pGateEdit, tr("Event gate channel"));
    }
    EnableRegionControls();
    // Connected after the base class has set up its controls, so a trace set during that isn't
    // taken for a user's change and written to the document.
    if (m_pTraceEdit)
        connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int trace) { OnParentTraceChanged(trace); });
    return true;
}

void CEventAnalRgnBase::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseNonModalDlg::DoDataExchange(pDX);
    CEventAnalRgnSettings& s = RegionSettings();
    if (!m_pRegion[0]) return;
    DDX_RadioIndex(pDX, m_pRegion, 4, s.m_Region);
    // The exchange below overwrites the settings, so the last pair is kept for Exchange to fall
    // back on. With 2 to 5 stored and 8 typed as the start, 8 < 5 fails and the analysis stays at
    // 2 to 5.
    const double start = s.m_UserStart, end = s.m_UserEnd;
    DDX_DoubleSig(pDX, m_pUserStartEdit, s.m_UserStart, 15);
    DDV_MinMaxDouble(pDX, m_pUserStartEdit, s.m_UserStart, 0.0, DBL_MAX);
    DDX_DoubleSig(pDX, m_pUserEndEdit, s.m_UserEnd, 15);
    DDV_MinMaxDouble(pDX, m_pUserEndEdit, s.m_UserEnd, s.m_MinEndTime, DBL_MAX);
    // A start typed at or after the end (or the other way round) stays as typed and marked; the
    // analysis keeps the last times in order until the other one is typed.
    m_pRegionTimes->Exchange(pDX, s.m_UserStart, s.m_UserEnd, start, end, s.m_UserStart < s.m_UserEnd);
    if (pDX->m_bSaveAndValidate)
        s.m_GateChan = m_pGateEdit->GetChan();
    else
        m_pGateEdit->SetChan(s.m_GateChan, false);
}

void CEventAnalRgnBase::EnableRegionControls()
{
    if (!m_pRegion[0]) return;
    const int region = RegionSettings().m_Region;
    for (QWidget* w : {static_cast<QWidget*>(m_pUserStartEdit), static_cast<QWidget*>(m_pUserStartText),
                       static_cast<QWidget*>(m_pUserEndEdit), static_cast<QWidget*>(m_pUserEndText)})
        w->setEnabled(region == CEventAnalRgnSettings::kUserTime);
    m_pGateEdit->EnableWindow(region == CEventAnalRgnSettings::kGateChan);
}

void CEventAnalRgnBase::UpdateFromDoc()
{
    InitFromDoc();
}

void CEventAnalRgnBase::FillEventBlock()
{
    CDataDoc* doc = GetDoc();
    if (!doc) return;
    // Only a CSkelmora supplies a visible time range; with another kind of view, the block is
    // filled without one.
    auto* view = dynamic_cast<CSkelmora*>(m_pView);
    if (view)
        RegionSettings().FillEventBlock(*doc, view->GetStartTime(), view->GetEndTime());
    else
        RegionSettings().FillEventBlock(*doc);
}

void CEventAnalRgnBase::RetrieveData(int reason)
{
    // For this reason the dialog and the block stay as they are.
    if (reason == kRetrieveOwn) return;
    UpdateFromDoc();
    if (!m_pView || !GetDoc()) return;
    if (reason == kRetrieveView) {
        // The least end time comes from the document, which may be new with the view. It is set
        // before UpdateData shows the settings again.
        RegionSettings().SetMinEndTimeFrom(*GetDoc());
        UpdateData(false);
    }
    FillEventBlock();
}

void CEventAnalRgnBase::CheckChangeView()
{
    ITraceView* active = GetActiveTraceView();
    if (active == m_pView) return;
    m_pView = active;
    // View and document change together before the retrieve, which uses both. Without an active
    // view the document becomes null, and RetrieveData stops after UpdateFromDoc.
    SetDoc(active ? active->GetTraceViewDocument() : nullptr);
    RetrieveData(kRetrieveView);
}

void CEventAnalRgnBase::ViewActivated(ITraceView*)
{
    CheckChangeView();
}

void CEventAnalRgnBase::ViewChangedHorzDisp(ITraceView*)
{
    // Scrolling or zooming changes the block only when the region is the visible screen, so the
    // other regions skip the work.
    if (RegionSettings().m_Region == CEventAnalRgnSettings::kVisibleScreen) RetrieveData(kRetrieveHorzDisp);
}

void CEventAnalRgnBase::EventsChanged(ITraceView*)
{
    RetrieveData(kRetrieveEventChans);
}

void CEventAnalRgnBase::OnEventChanChanged(int id, int chan)
{
    if (id == kGateItem)
        RegionSettings().m_GateChan = chan;
    else
        CEventBaseNonModalDlg::OnEventChanChanged(id, chan);
    if (m_pView) RetrieveData(kRetrieveEventChans);
}

void CEventAnalRgnBase::OnParentTraceChanged(int trace)
{
    if (!m_pView || !GetDoc()) return;
    const int chan = GetEvChan1();
    // Stored in the document first, because RetrieveData begins by refreshing the dialog from it.
    if (chan >= 0 && chan < kMaxEventChans) GetDoc()->SetEventChanParent(chan, trace);
    RetrieveData(kRetrieveParentTrace);
}

void CEventAnalRgnBase::OnBnClickedRegion()
{
    // Brings the clicked button into m_Region, which both calls below depend on.
    UpdateData(true);
    EnableRegionControls();
    RetrieveData(kRetrieveRegion);
}

void CEventAnalRgnBase::OnEnKillfocusRegionTime()
{
    CEventAnalRgnSettings& s = RegionSettings();
    const double start = s.m_UserStart, end = s.m_UserEnd;
    // While the two times are crossed, the settings hold the old pair, so there is nothing new to
    // analyse until the other time is typed.
    if (!UpdateData(true) || m_pRegionTimes->IsCrossed()) return;
    // Leaving an edit without changing it ends here and saves a refill.
    if (s.m_UserStart == start && s.m_UserEnd == end) return;
    RetrieveData(kRetrieveRegion);
}

bool CEventAnalRgnBase::CheckChannels()
{
    // ValidateChans looks at the settings, so the controls are read first, and a failed read skips
    // it.
    return UpdateData(true) && RegionSettings().ValidateChans();
}

int CEventAnalRgnBase::GetEvChan1() const
{
    // The edit comes first because it may hold a channel that UpdateData hasn't stored yet; the
    // settings serve dialogs without that edit. The three getters below work alike.
    return m_pSourceEdit ? m_pSourceEdit->GetChan() : RegionSettings().m_SourceChan;
}
int CEventAnalRgnBase::GetEvChan2() const
{
    return m_pSecondEdit ? m_pSecondEdit->GetChan() : RegionSettings().m_SecondChan;
}
int CEventAnalRgnBase::GetDestChan() const
{
    return m_pDestEdit ? m_pDestEdit->GetChan() : RegionSettings().m_DestChan;
}
int CEventAnalRgnBase::GetParentTrace() const
{
    return m_pTraceEdit ? m_pTraceEdit->GetTrace() : RegionSettings().m_ParentTrace;
}

// notify has an effect only with an edit; without one, the setting changes silently.
void CEventAnalRgnBase::SetEvChan1(int chan, bool notify)
{
    if (m_pSourceEdit)
        m_pSourceEdit->SetChan(chan, notify);
    else
        RegionSettings().m_SourceChan = chan;
}

void CEventAnalRgnBase::FollowFedMeasures(int lo, int hi, int chan)
{
    if (!ShowsMeasureIn(lo, hi)) return;
    // Set without notification, as the RetrieveData below does the refresh and a second one would
    // repeat it.
    SetEvChan1(chan, false);
    RetrieveData(kRetrieveView);
}

QString CEventAnalRgnBase::GetEvChan1Text() const
{
    const int chan = GetEvChan1();
    // Channels count from zero: 0 gives a and 25 gives z, while 26 has no letter left and gives
    // the number 27.
    return chan >= 0 && chan < 26 ? QString(QChar('a' + chan)) : QString::number(chan + 1);
}
