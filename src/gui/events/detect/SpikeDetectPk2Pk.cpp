/*
 * Collects the settings for peak-to-peak spike detection, hands them to DetectSpikesPk2Pk and
 * shows what the destination channel holds. The document pointer and the settings are the shared
 * state; a change of view replaces the document, and RetrieveData then refreshes count, label and
 * description. Values typed by the user reach the settings through UpdateData(true) just before a
 * run.
 */
#include "events/detect/SpikeDetectPk2Pk.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "view/RadioIndex.h"

CSpikeDetectPk2Pk::CSpikeDetectPk2Pk(CDataDoc* doc, QWidget* parent) : CExTooltipDialog(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Detect Spikes (Peak-to-Peak Difference)"));
    auto* layout = new QVBoxLayout(this);
    auto* chans = new QGroupBox(tr("Channels"), this);
    m_pDestEdit = new CEventChanEdit(chans);
    m_pDestEdit->SetDlgCtrlID(1474);
    m_pCountEdit = new QLineEdit(chans);
    m_pCountEdit->setReadOnly(true);
    m_pTraceEdit = new CTraceEdit(chans);
    m_pTraceEdit->SetDlgCtrlID(1444);
    m_pLabelEdit = new QLineEdit(chans);
    m_pDescriptionEdit = new QPlainTextEdit(chans);
    m_pDescriptionEdit->setMaximumHeight(60);
    CDlgForm(*this, chans)
        .Row({{"Destination channel", m_pDestEdit}, {"n", m_pCountEdit}})
        .Row({{"Trace", m_pTraceEdit}})
        .Row({{"Label", m_pLabelEdit, nullptr, FormText(m_Settings.m_Label), 3}})
        .Row({{"Description", m_pDescriptionEdit, nullptr, {}, 3}});
    layout->addWidget(chans);
    auto* box = new QGroupBox(tr("Peak-to-Peak Threshold"), this);
    auto* values = new QVBoxLayout(box);
    auto* sourceRow = new QHBoxLayout;
    // The order of the two buttons is the value of m_nSource, which DoDataExchange moves by index.
    FormRadios(*this, box, m_pSource, {"User ", "MAD"},
               {"Use the typed threshold", "Use a multiple of the median absolute deviation"}, sourceRow);
    values->addLayout(sourceRow);
    auto* form = new QWidget(box);
    m_pThresholdEdit = new CEditEnter(form);
    m_pMultEdit = new CNumericEditWithSpin(form);
    m_pDurationEdit = new CEditEnter(form);
    m_pRefractoryEdit = new CEditEnter(form);
    CDlgForm(*this, form)
        .Row({{"Threshold", m_pThresholdEdit}, {"Mult", m_pMultEdit}})
        .Row({{"Duration window", m_pDurationEdit}, {"Refractory period", m_pRefractoryEdit}});
    values->addWidget(form);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    auto* close = new QPushButton(tr("Close"), this);
    buttons->addWidget(m_pAnalyseButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CSpikeDetectPk2Pk::OnBnClickedAnalyse);
    connect(close, &QPushButton::clicked, this, &CSpikeDetectPk2Pk::reject);
    connect(m_pDestEdit, &CEventChanEdit::EventChanChanged, this, [this] { RetrieveData(); });
}

// Takes the window out of the hub it joined in OnInitDialog, so the hub keeps no pointer to a
// destroyed window.
CSpikeDetectPk2Pk::~CSpikeDetectPk2Pk()
{
    AnalysisWindows().Unregister(this);
}

bool CSpikeDetectPk2Pk::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // GetFirstFreeEventChan can give a negative number; channel 0 is taken then, and also without
    // a document.
    const int dest = m_pDoc ? std::max(0, m_pDoc->EventChans().GetFirstFreeEventChan()) : 0;
    m_Settings.m_DestChan = dest;
    m_pDestEdit->Init(dest, false);
    const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0;
    m_Settings.m_Trace = m_pDoc ? m_pDoc->GetEventChan(dest)->GetParentTrace() : -1;
    // The parent trace is limited to the last one of the document: 6 with four traces shows 3. The
    // -1 used without a document passes through.
    m_pTraceEdit->Init(std::min(m_Settings.m_Trace, top), top, true, QStringLiteral("trace"));
    m_pMultEdit->InitInt(1, 100, 1, QStringLiteral("%2d"), m_Settings.m_nMult);
    UpdateData(false);
    // Comes after UpdateData(false), so the label and description of the chosen channel replace
    // those from the settings.
    RetrieveData();
    AnalysisWindows().Register(EAnalysisWnd::SpikeDetectPk2Pk, this);
    return true;
}

// Activating another view of the same document changes nothing, which keeps the user's channel and
// trace. Without a document the count is cleared and Analyse does nothing until a view with one is
// activated.
void CSpikeDetectPk2Pk::ViewActivated(ITraceView*)
{
    CDataDoc* active = GetActiveDataDoc();
    if (active == m_pDoc) return;
    m_pDoc = active;
    if (!m_pDoc) {
        m_pCountEdit->clear();
        return;
    }
    const int dest = std::max(0, m_pDoc->EventChans().GetFirstFreeEventChan());
    const int top = std::max(0, m_pDoc->GetNumTraces() - 1);
    m_Settings.m_DestChan = dest;
    m_pDestEdit->SetChan(dest, false);
    m_pTraceEdit->SetMaxTrace(top);
    m_pTraceEdit->SetTrace(std::min(m_pDoc->GetEventChan(dest)->GetParentTrace(), top), false, false);
    RetrieveData();
}

void CSpikeDetectPk2Pk::EventsChanged(ITraceView*)
{
    RetrieveData();
}

// Overwrites label and description, in the settings and in the fields, with those of the channel.
// Text typed but not yet used by a run is therefore lost when the channel changes or events
// change. A channel number outside the array leaves everything as it is.
void CSpikeDetectPk2Pk::RetrieveData()
{
    if (!m_pDoc) return;
    const int dest = m_pDestEdit->GetChan();
    if (dest < 0 || dest >= kMaxEventChans) return;
    const CEventChan& chan = *m_pDoc->GetEventChan(dest);
    m_pCountEdit->setText(QString::number(chan.GetNumEvents()));
    m_Settings.m_Label = chan.GetDescription();
    m_Settings.m_Description = chan.GetName();
    m_pLabelEdit->setText(QString::fromStdString(m_Settings.m_Label));
    m_pDescriptionEdit->setPlainText(QString::fromStdString(m_Settings.m_Description));
}

// The limits are checked as values are read: threshold from 0, duration window 0.1 to 100,
// refractory period 1 to 100. A failed check makes UpdateData return false, which stops the run.
void CSpikeDetectPk2Pk::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    cSpikePk2PkSettings& s = m_Settings;
    DDX_Text(pDX, m_pLabelEdit, s.m_Label);
    DDX_RadioIndex(pDX, m_pSource, 2, s.m_nSource);
    DDX_Text(pDX, m_pThresholdEdit, s.m_fThreshold);
    DDV_MinMaxFloat(pDX, m_pThresholdEdit, s.m_fThreshold, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pDurationEdit, s.m_fDurationWindow);
    DDV_MinMaxFloat(pDX, m_pDurationEdit, s.m_fDurationWindow, 0.1f, 100.0f);
    DDX_Text(pDX, m_pRefractoryEdit, s.m_fRefractory);
    DDV_MinMaxFloat(pDX, m_pRefractoryEdit, s.m_fRefractory, 1.0f, 100.0f);
    // Channel, trace and multiplier are only read here. They are put on screen by their own Init
    // and Set calls.
    if (pDX->m_bSaveAndValidate) {
        s.m_Description = m_pDescriptionEdit->toPlainText().toStdString();
        s.m_DestChan = m_pDestEdit->GetChan();
        s.m_Trace = m_pTraceEdit->GetTrace();
        s.m_nMult = m_pMultEdit->GetIntValue();
    } else {
        m_pDescriptionEdit->setPlainText(QString::fromStdString(s.m_Description));
    }
}

void CSpikeDetectPk2Pk::OnBnClickedAnalyse()
{
    if (!m_pDoc || !UpdateData(true)) return;
    // A negative result means failure and leaves the display alone. Zero spikes is a valid result
    // and refreshes the count.
    if (DetectSpikesPk2Pk(*m_pDoc, m_Settings) >= 0) RetrieveData();
}

// Both ways of ending the dialog go through reject and so share its clean-up.
void CSpikeDetectPk2Pk::accept()
{
    reject();
}

void CSpikeDetectPk2Pk::reject()
{
    CExTooltipDialog::reject();
    // deleteLater waits for the event loop, so the click handler that led here can still return
    // through a live object.
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}
