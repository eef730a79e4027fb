/*
 * Lays out the channel controls and keeps them in step with the document of the active trace view.
 * A new view, changed events, another channel or another parent trace all end in the virtual
 * RetrieveData, whose base version calls UpdateChanInfo to refresh counts, descriptions and trace.
 * Controls switched off in SControls stay null, and the code tests those pointers before use. The
 * window is registered with the hub when it is shown and unregistered when it is closed or
 * destroyed.
 */
#include "graphs/Base2EvChan.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "view/Skelmora.h"

namespace {

// Room for a channel's description as the readers write it ("wavemark: pre-trig samples = 1000").
int DescriptionWidth(const QLineEdit* e)
{
    // The sample text has a number one digit longer than the example above, and 16 pixels are
    // added to its width.
    return e->fontMetrics().horizontalAdvance(QStringLiteral("wavemark: pre-trig samples = 10000")) + 16;
}

}   // namespace

// The active view may be another kind of ITraceView; the cast then gives null, which callers treat
// as having no view.
static CSkelmora* Base2ActiveView()
{
    ITraceView* v = GetActiveTraceView();
    return v ? dynamic_cast<CSkelmora*>(v) : nullptr;
}

CBase2EvChan::CBase2EvChan(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CResizableDlg(parent), m_Controls(controls), m_Kind(kind)
{
    m_pMainLayout = new QVBoxLayout(this);
    m_pChanGrid = new QGridLayout;
    m_pMainLayout->addLayout(m_pChanGrid);
    auto readOnly = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(90);
        return e;
    };
    // The row advances just for controls that exist: the parent trace lands in row 2 with a second
    // channel and in row 1 without one. Column 5 is kept apart for buttons.
    int row = 0;
    m_pEvChan1Edit = new CEventChanEdit(this);
    m_pEvChan1Edit->setObjectName(QStringLiteral("chan1"));
    m_pCount1 = readOnly("count1");
    m_pChanGrid->addWidget(new QLabel(tr("Event chan"), this), row, 0);
    m_pChanGrid->addWidget(m_pEvChan1Edit, row, 1);
    m_pChanGrid->addWidget(new QLabel(tr("n events"), this), row, 2);
    m_pChanGrid->addWidget(m_pCount1, row, 3);
    if (m_Controls.descriptions) {
        m_pDesc1 = readOnly("desc1");
        // readOnly limits the width to 90 pixels, too narrow for a description, so the limit is
        // lifted before the minimum is set.
        m_pDesc1->setMaximumWidth(QWIDGETSIZE_MAX);
        m_pDesc1->setMinimumWidth(DescriptionWidth(m_pDesc1));
        m_pChanGrid->addWidget(m_pDesc1, row, 4);
    }
    ++row;
    if (m_Controls.secondChan) {
        m_pEvChan2Edit = new CEventChanEdit(this);
        m_pEvChan2Edit->setObjectName(QStringLiteral("chan2"));
        m_pCount2 = readOnly("count2");
        m_pChanGrid->addWidget(new QLabel(tr("Base chan"), this), row, 0);
        m_pChanGrid->addWidget(m_pEvChan2Edit, row, 1);
        m_pChanGrid->addWidget(new QLabel(tr("n events"), this), row, 2);
        m_pChanGrid->addWidget(m_pCount2, row, 3);
        if (m_Controls.descriptions) {
            m_pDesc2 = readOnly("desc2");
            m_pDesc2->setMaximumWidth(QWIDGETSIZE_MAX);
            m_pDesc2->setMinimumWidth(DescriptionWidth(m_pDesc2));
            m_pChanGrid->addWidget(m_pDesc2, row, 4);
        }
        ++row;
    }
    if (m_Controls.parentTrace) {
        m_pTraceEdit = new CTraceEdit(this);
        m_pTraceEdit->setObjectName(QStringLiteral("parentTrace"));
        m_pChanGrid->addWidget(new QLabel(tr("Parent trace"), this), row, 0);
        m_pChanGrid->addWidget(m_pTraceEdit, row, 1);
        ++row;
    }
    m_pClose = new QPushButton(tr("Close"), this);
    m_pClose->setObjectName(QStringLiteral("close"));
    m_pChanGrid->addWidget(m_pClose, 0, 5);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
}

// This covers a dialog destroyed without a close event, which would otherwise leave its pointer in
// the hub. It also runs after closeEvent or for a window that never registered, so Unregister has
// to accept an unknown window.
CBase2EvChan::~CBase2EvChan()
{
    AnalysisWindows().Unregister(this);
}

// m_pView is a QPointer and turns null when the view is destroyed, so callers ask for the document
// each time and test it.
CDataDoc* CBase2EvChan::GetViewDoc() const
{
    return m_pView ? m_pView->GetTraceViewDocument() : nullptr;
}

int CBase2EvChan::GetChan1() const { return m_pEvChan1Edit->GetChan(); }
int CBase2EvChan::GetChan2() const { return m_pEvChan2Edit ? m_pEvChan2Edit->GetChan() : -1; }

// The view is found first because the starting channel and the trace limit come from its document.
// Each edit is initialised before its signal is connected, so setting the starting values cannot
// trigger RetrieveData while a subclass is still half set up. For the same reason the end calls
// UpdateChanInfo and not RetrieveData.
bool CBase2EvChan::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pClose, tr("Close dialog."));
    AddToolTip(m_pEvChan1Edit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pCount1, tr("Shows number of events in selected channel."));
    m_pView = Base2ActiveView();
    CDataDoc* doc = GetViewDoc();
    // A negative result is raised to channel 0. The second edit starts one higher, so a first
    // channel of 2 gives 2 and 3, whether or not channel 3 has events.
    const int first = doc ? std::max(0, doc->EventChans().GetFirstUsedEventChan()) : 0;
    m_pEvChan1Edit->Init(first, false);
    AddToolTip(m_pEvChan1Edit->GetSpin(), tr("Adjust ID of event channel with which to operate."));
    connect(m_pEvChan1Edit, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
    if (m_pDesc1) AddToolTip(m_pDesc1, tr("Shows the label of the event channel"));
    if (m_pEvChan2Edit) {
        m_pEvChan2Edit->Init(first + 1, false);
        connect(m_pEvChan2Edit, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
        AddToolTip(m_pEvChan2Edit, tr("Enter ID for base in analysis requiring 2 event channels."));
        AddToolTip(m_pEvChan2Edit->GetSpin(), tr("Adjust ID for base in analysis requiring 2 event channels."));
        AddToolTip(m_pCount2, tr("Shows number of events in selected channel."));
        if (m_pDesc2) AddToolTip(m_pDesc2, tr("Shows the label of the event channel"));
    }
    if (m_pTraceEdit) {
        AddToolTip(m_pTraceEdit, tr("The parent trace of the event channel. Event-based analysis/measurement applies "
                                    "to this trace."));
        // Traces count from 0, so a document with 4 traces has 3 as its highest.
        if (doc) m_pTraceEdit->Init(doc->GetEventChanParentTrace(first), doc->GetNumTraces() - 1, true, QString());
        else m_pTraceEdit->Init(0, 127, false, QString());
        AddToolTip(m_pTraceEdit->GetSpin(), tr("Increase or decrease the associated parameter."));
        connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int t) { OnParentTraceChanged(t); });
    }
    UpdateChanInfo();
    return true;
}

// Qt can deliver a show event more than once in a dialog's life, so Register may be called again
// for the same window. The kind Count means that no slot is taken.
void CBase2EvChan::showEvent(QShowEvent* e)
{
    CResizableDlg::showEvent(e);
    if (m_Kind != EAnalysisWnd::Count) AnalysisWindows().Register(m_Kind, this);
}

// Unregistering comes before the base handles the close, so the hub no longer notifies a window
// that is closing.
void CBase2EvChan::closeEvent(QCloseEvent* e)
{
    AnalysisWindows().Unregister(this);
    CResizableDlg::closeEvent(e);
}

void CBase2EvChan::RetrieveData()
{
    UpdateChanInfo();
}

// A negative channel counts as having 0 events. The count members are -1 until the first call and
// afterwards hold real counts, or 0 without a document.
void CBase2EvChan::UpdateChanInfo()
{
    CDataDoc* doc = GetViewDoc();
    const int c1 = GetChan1(), c2 = GetChan2();
    if (doc) {
        m_nEvents1 = c1 >= 0 ? doc->GetNumEvents(c1) : 0;
        m_pCount1->setText(QString::number(m_nEvents1));
        if (m_pEvChan2Edit) {
            m_nEvents2 = c2 >= 0 ? doc->GetNumEvents(c2) : 0;
            m_pCount2->setText(QString::number(m_nEvents2));
        }
        if (m_pDesc1 && c1 >= 0) m_pDesc1->setText(QString::fromStdString(doc->GetEventChanDescription(c1)));
        if (m_pDesc2 && c2 >= 0) m_pDesc2->setText(QString::fromStdString(doc->GetEventChanDescription(c2)));
        if (m_pTraceEdit) {
            // The limit is updated before the trace, since the new document may have more traces
            // than the last one. A TraceChanged signal from here would lead through
            // OnParentTraceChanged and RetrieveData back into this method.
            m_pTraceEdit->SetMaxTrace(doc->GetNumTraces() - 1);
            m_pTraceEdit->SetTrace(c1 >= 0 ? doc->GetEventChanParentTrace(c1) : -1, false, true);
        }
        return;
    }
    if (m_pDesc1) m_pDesc1->clear();
    if (m_pDesc2) m_pDesc2->clear();
    m_pCount1->setText(QStringLiteral("0"));
    if (m_pCount2) m_pCount2->setText(QStringLiteral("0"));
    m_nEvents1 = m_nEvents2 = 0;
}

// Activating the view already followed does nothing. Both change markers are set before
// RetrieveData so that overrides can read them during the call; a null view is passed on too and
// clears the channel information.
void CBase2EvChan::CheckChangeView()
{
    CSkelmora* v = Base2ActiveView();
    if (v == m_pView.data()) return;
    m_pView = v;
    g_EventChangeKind = 3;
    m_nChangeCode = 2;
    RetrieveData();
}

void CBase2EvChan::ViewActivated(ITraceView*) { CheckChangeView(); }
void CBase2EvChan::EventsChanged(ITraceView*) { RetrieveData(); }

void CBase2EvChan::OnEventChanChanged()
{
    m_nChangeCode = 1;
    RetrieveData();
}

// The document is changed first because RetrieveData reads the parent trace back from it; in the
// other order the edit would jump back to the old trace.
void CBase2EvChan::OnParentTraceChanged(int trace)
{
    if (CDataDoc* doc = GetViewDoc(); doc && GetChan1() >= 0) doc->SetEventChanParent(GetChan1(), trace);
    m_nChangeCode = 0;
    RetrieveData();
}

// The popup should already be shown, so that its frame size is known. With the desktop starting at
// 0, a dialog at 500 and a popup 300 wide, the popup moves to 200 and touches the dialog's left
// edge. QRect's right() is the last pixel inside, hence the 1 added on the other side. The popup
// keeps its top.
void CBase2EvChan::PositionPopup(QWidget* popup) const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || !popup) return;
    const QRect desk = screen->availableGeometry();
    const QRect d = frameGeometry();
    const QRect p = popup->frameGeometry();
    if (d.left() - desk.left() > p.width()) popup->move(d.left() - p.width(), p.top());
    else if (desk.right() - d.right() > p.width()) popup->move(d.right() + 1, p.top());
}
