/*
 * Collects what is needed to write an event measure as a data trace. The chosen measure decides
 * which controls are live, and the chosen channel decides the parent trace, which the user may
 * then change. Signal handlers keep these dependent controls in step while the dialog is open, and
 * DoDataExchange copies the state into m_Settings. On OK, accept reads the controls once more and
 * refuses a trace-based measure that has no parent trace.
 */
#include "transforms/SelectEventAnal.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"

namespace {

// Button ids count up from 0 in the order of the texts, and these ids are what DoDataExchange
// stores. Reordering a list therefore changes the meaning of saved settings: in {"step", "linear",
// "gap"}, "linear" is 1.
QButtonGroup* SelectAnalRadios(QWidget* parent, QBoxLayout* row, std::initializer_list<const char*> texts)
{
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(QString::fromLatin1(text), parent);
        group->addButton(button, id++);
        row->addWidget(button);
    }
    return group;
}

}  // namespace

CSelectEventAnal::CSelectEventAnal(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Analysis to Data"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Analysis to write"), this);
    auto* grid = new QGridLayout(box);
    m_pMeasure = new CEvParamCombo(box);
    grid->addWidget(m_pMeasure, 0, 0, 1, 4);
    m_pChan = new CEventChanEdit(box);
    m_pChanCount = new QLabel(box);
    grid->addWidget(new QLabel(QStringLiteral("Chan 1"), box), 1, 0);
    grid->addWidget(m_pChan, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("n"), box), 1, 2);
    grid->addWidget(m_pChanCount, 1, 3);
    m_pBaseChan = new CEventChanEdit(box);
    m_pBaseCount = new QLabel(box);
    grid->addWidget(new QLabel(QStringLiteral("Chan 2"), box), 2, 0);
    grid->addWidget(m_pBaseChan, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("n"), box), 2, 2);
    grid->addWidget(m_pBaseCount, 2, 3);
    m_pTrace = new CTraceEdit(box);
    grid->addWidget(new QLabel(QStringLiteral("Parent trace"), box), 3, 0);
    grid->addWidget(m_pTrace, 3, 1);
    m_pGapNote = new QLabel(QStringLiteral("Note: any gaps in parent trace report as 0-value"), box);
    grid->addWidget(m_pGapNote, 4, 0, 1, 4);
    layout->addWidget(box);

    auto* kindRow = new QHBoxLayout;
    m_pKind = SelectAnalRadios(this, kindRow, {"All", "Tagged", "Not tagged"});
    layout->addLayout(kindRow);
    auto* interpRow = new QHBoxLayout;
    m_pInterpLabel = new QLabel(QStringLiteral("Interpolation"), this);
    interpRow->addWidget(m_pInterpLabel);
    m_pInterp = SelectAnalRadios(this, interpRow, {"step", "linear", "gap"});
    layout->addLayout(interpRow);
    auto* widthRow = new QHBoxLayout;
    m_pWidthLabel = new QLabel(QStringLiteral("Time bin window width (ms)"), this);
    m_pWidth = new CEditEnter(this);
    m_pSliding = new QCheckBox(QStringLiteral("Smooth with sliding window"), this);
    widthRow->addWidget(m_pWidthLabel);
    widthRow->addWidget(m_pWidth);
    widthRow->addWidget(m_pSliding);
    layout->addLayout(widthRow);
    CreateTransformControls(layout, false);

    // The handlers are connected once every control exists, because each of them reads or changes
    // controls other than the one that sends the signal.
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this] { OnChanChanged(); });
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this] { OnTraceChanged(); });
    connect(m_pMeasure, &QComboBox::currentIndexChanged, this, [this] { OnMeasureChanged(); });
}

bool CSelectEventAnal::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pChan, QStringLiteral("Set event channel whose data are displayed."));
    AddToolTip(m_pBaseChan, QStringLiteral("Enter ID for base in analysis requiring 2 event channels."));
    AddToolTip(m_pChanCount, QStringLiteral("Shows number of events in selected channel."));
    AddToolTip(m_pBaseCount, QStringLiteral("Shows number of events in selected channel."));
    const char* const kindTips[] = {"Operate on all events.", "Operate only on tagged events.",
                                    "Operate only on events that are not tagged."};
    for (int i = 0; i < 3; ++i) AddToolTip(m_pKind->button(i), QString::fromLatin1(kindTips[i]));
    const char* const interpTips[] = {"Interpolate steps between data points in trace.",
                                      "Interpolate linearly between data points in trace.",
                                      "Set data gaps between events inactive"};
    for (int i = 0; i < 3; ++i) AddToolTip(m_pInterp->button(i), QString::fromLatin1(interpTips[i]));
    AddToolTip(m_pMeasure, QStringLiteral("Select event parameter to write as data trace"));
    AddToolTip(m_pWidth, QStringLiteral("Set the window width for the frequency/count in time bin option"));
    AddToolTip(m_pSliding, QStringLiteral("Smooth the frequency/count in time bin by using sliding window"));

    // The blocker lasts until the function returns, so neither filling the combo nor selecting an
    // entry runs OnMeasureChanged while the channel and trace controls are still being set up.
    // That is why EnableForMeasure is called by hand near the end.
    const QSignalBlocker block(m_pMeasure);
    m_pMeasure->Init(std::vector<int>(std::begin(CSelectEventAnalSettings::kCodes),
                                      std::end(CSelectEventAnalSettings::kCodes)),
                     [](int code) { return GetEvParamName(code); });
    m_Settings.m_Code = 8;
    m_pMeasure->SelectParam(8, [](int code) { return GetEvParamName(code); });
    m_pChan->AttachCountEdit(m_pChanCount);
    m_pChan->LinkEvParamCombo(m_pMeasure);
    m_pChan->Init(m_Settings.m_Chan, false);
    m_pBaseChan->AttachCountEdit(m_pBaseCount);
    m_pBaseChan->Init(m_Settings.m_BaseChan, false);
    CDataDoc* doc = GetDoc();
    // The parent trace is taken from the document's record for the channel, replacing whatever the
    // settings held. Without a document it is -1, meaning no trace, and the trace box gets 127 as
    // its upper limit.
    m_Settings.m_ParentTrace = doc ? doc->GetEventChanParentTrace(m_Settings.m_Chan) : -1;
    m_pTrace->Init(m_Settings.m_ParentTrace, doc ? doc->GetNumTraces() - 1 : 127, true, QStringLiteral("parent"));
    UpdateData(false);
    LoadPendingConfig();
    // These two come last so that the enabled controls and the gap note match what the controls
    // hold after LoadPendingConfig.
    EnableForMeasure();
    ShowGapNote();
    return true;
}

void CSelectEventAnal::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pWidth, m_Settings.m_Width);
    // The upper bound is the largest finite float, so in practice only the minimum of 1 ms
    // restricts the width. The check also runs for measures that don't use the width, so a bad
    // value there still blocks OK.
    DDV_MinMaxFloat(pDX, m_pWidth, m_Settings.m_Width, 1.0f, 3.4028235e38f);
    DDX_Check(pDX, m_pSliding, m_Settings.m_Sliding);
    if (pDX->m_bSaveAndValidate) {
        // checkedId is -1 when no button is checked, and that is stored as 0, the first choice.
        m_Settings.m_Kind = std::max(0, m_pKind->checkedId());
        m_Settings.m_Interp = std::max(0, m_pInterp->checkedId());
        const int code = m_pMeasure->GetSelParam();
        // With nothing selected in the combo, the last valid code is kept rather than overwritten
        // by the error value.
        if (code != CEvParamCombo::CB_ERR) m_Settings.m_Code = code;
        m_Settings.m_Chan = m_pChan->GetChan();
        m_Settings.m_BaseChan = m_pBaseChan->GetChan();
        m_Settings.m_ParentTrace = m_pTrace->GetTrace();
    } else {
        // Clamping keeps the id among the existing buttons, since button() returns null for an
        // unknown id. A stored 7, for example, checks the last button.
        m_pKind->button(std::clamp(m_Settings.m_Kind, 0, 2))->setChecked(true);
        m_pInterp->button(std::clamp(m_Settings.m_Interp, 0, 2))->setChecked(true);
    }
}

// Works from the combo's selection, not from m_Settings. The bin width and sliding window belong
// to the histogram measures and interpolation to the others, so exactly one of those two sets is
// enabled at a time.
void CSelectEventAnal::EnableForMeasure()
{
    const int code = m_pMeasure->GetSelParam();
    m_pBaseChan->EnableWindow(IsEvParamTwoChan(code));
    m_pTrace->EnableWindow(IsEvParamTraceBased(code));
    const bool histogram = CSelectEventAnalSettings::IsHistogram(code);
    m_pWidthLabel->setEnabled(histogram);
    m_pWidth->setEnabled(histogram);
    m_pSliding->setEnabled(histogram);
    m_pInterpLabel->setEnabled(!histogram);
    for (QAbstractButton* b : m_pInterp->buttons()) b->setEnabled(!histogram);
}

// The note shows only for a valid trace made of more than one segment, as a single segment has no
// gap. With no document or a trace of -1 it is hidden.
void CSelectEventAnal::ShowGapNote()
{
    const int trace = m_pTrace->GetTrace();
    CDataDoc* doc = GetDoc();
    m_pGapNote->setVisible(doc && trace >= 0 && trace < doc->GetNumTraces() && doc->GetNumSegments(trace) > 1);
}

// A new channel brings its own parent trace into the trace box. The note is refreshed explicitly
// afterwards, because it depends on the trace now shown.
void CSelectEventAnal::OnChanChanged()
{
    CDataDoc* doc = GetDoc();
    if (doc) m_pTrace->SetTrace(doc->GetEventChanParentTrace(m_pChan->GetChan()), false, false);
    ShowGapNote();
}

void CSelectEventAnal::OnTraceChanged()
{
    // The parent trace is the channel's own setting: it is stored at once, OK or not.
    if (CDataDoc* doc = GetDoc()) doc->SetEventChanParent(m_pChan->GetChan(), m_pTrace->GetTrace());
    ShowGapNote();
}

// Stores the code at once, so m_Settings follows the combo without waiting for the next
// UpdateData(true). An empty selection leaves the stored code alone.
void CSelectEventAnal::OnMeasureChanged()
{
    const int code = m_pMeasure->GetSelParam();
    if (code != CEvParamCombo::CB_ERR) m_Settings.m_Code = code;
    EnableForMeasure();
}

// The dialog stays open if a control fails validation or if a trace-based measure has no parent
// trace. UpdateData must come first, because the second test reads the code and trace it has just
// stored.
void CSelectEventAnal::accept()
{
    if (!UpdateData(true)) return;
    if (IsEvParamTraceBased(m_Settings.m_Code) && m_Settings.m_ParentTrace < 0) {
        Host().MessageBox("This analysis needs a parent trace for the event channel.", MB_ICONERROR);
        return;
    }
    CTransformDlg::accept();
}
