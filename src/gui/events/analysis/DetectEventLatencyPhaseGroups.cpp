/*
 * Collects a target latency or phase with its slop and hands those settings to
 * DetectLatencyPhaseGroups, which works on the document. Edits and radio clicks go through
 * OnValuesChanged, which pulls the controls into the settings, clears m_bApplied and greys the
 * pair of edits that the chosen type doesn't use. Apply sets m_bApplied after a run, and OK reads
 * it to decide whether to run once more before closing. RetrieveData clears it too, because the
 * events or the region may have changed since.
 */
#include "events/analysis/DetectEventLatencyPhaseGroups.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "doc/DataDoc.h"
#include "events/edit/EventLatencyPhaseSettings.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "view/RadioIndex.h"

CDetectEventLatencyPhaseGroups::CDetectEventLatencyPhaseGroups(QWidget* parent)
    : CEventAnalRgnBase(std::make_unique<CDetectEventLatencyPhaseGroupsSettings>(),
                        EAnalysisWnd::DetectEventLatencyPhaseGroups, parent)
{
    setWindowTitle(tr("Detect Event Latency/Phase Groups"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Event chan"), tr("Base chan"), tr("Dest chan")));
    layout->addWidget(CreateRegionBox());
    auto* grid = new QGridLayout;
    // One exclusive choice of its own: the dialog's other radios share its parent.
    FormRadios(*this, this, m_pType, {"Latency: Event - Base (ms)", "Phase: Event in Base (0  : <1)"});
    m_pLatencyEdit = new CEditEnter(this);
    m_pLatencySlopEdit = new CEditEnter(this);
    m_pPhaseEdit = new CEditEnter(this);
    m_pPhaseSlopEdit = new CEditEnter(this);
    grid->addWidget(m_pType[0], 0, 0);
    grid->addWidget(m_pLatencyEdit, 0, 1);
    grid->addWidget(new QLabel(tr("slop +/-"), this), 0, 2);
    grid->addWidget(m_pLatencySlopEdit, 0, 3);
    grid->addWidget(m_pType[1], 1, 0);
    grid->addWidget(m_pPhaseEdit, 1, 1);
    grid->addWidget(new QLabel(tr("slop +/-"), this), 1, 2);
    grid->addWidget(m_pPhaseSlopEdit, 1, 3);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());
    for (QRadioButton* r : m_pType) connect(r, &QRadioButton::clicked, this, [this] { OnValuesChanged(); });
    for (CEditEnter* e : {m_pLatencyEdit, m_pLatencySlopEdit, m_pPhaseEdit, m_pPhaseSlopEdit})
        connect(e, &QLineEdit::editingFinished, this, [this] { OnValuesChanged(); });
}

// The cast holds because the constructor gives the base class a settings object of exactly this
// type.
CDetectEventLatencyPhaseGroupsSettings& CDetectEventLatencyPhaseGroups::Settings() const
{
    return static_cast<CDetectEventLatencyPhaseGroupsSettings&>(EventSettings());
}

bool CDetectEventLatencyPhaseGroups::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    AddToolTip(m_pSourceEdit, tr("Channel with events whose latency FROM or phase IN Base channel events will be "
                                 "detected"));
    AddToolTip(m_pSecondEdit, tr("Base channel with events for measuring latency FROM or phase IN"));
    AddToolTip(m_pLatencyEdit, tr("Target latency of relative to base events (+ve means relative follows base)"));
    AddToolTip(m_pLatencySlopEdit, tr("Variability allowed in latency for acceptance as match"));
    AddToolTip(m_pPhaseEdit, tr("Target phase of relative events within base event period"));
    AddToolTip(m_pPhaseSlopEdit, tr("Variability allowed in phase for acceptance as match"));
    EnableControls();
    // The base's OnInitDialog finds the active view, so this first fill has to follow it.
    RetrieveData(kRetrieveView);
    return true;
}

void CDetectEventLatencyPhaseGroups::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    CDetectEventLatencyPhaseGroupsSettings& s = Settings();
    DDX_Text(pDX, m_pLatencyEdit, s.m_TargetLatency);
    DDX_Text(pDX, m_pLatencySlopEdit, s.m_LatencySlop);
    // The slop can't be negative, but the target latency above has no range, as a negative one
    // means that the relative event comes before the base event.
    DDV_MinMaxFloat(pDX, m_pLatencySlopEdit, s.m_LatencySlop, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pPhaseEdit, s.m_TargetPhase);
    DDV_MinMaxFloat(pDX, m_pPhaseEdit, s.m_TargetPhase, 0.0f, 1.0f);
    DDX_Text(pDX, m_pPhaseSlopEdit, s.m_PhaseSlop);
    // Taken as +/-, a slop of 0.4 spans 0.8 of a period, so even the largest value stays short of
    // a whole cycle.
    DDV_MinMaxFloat(pDX, m_pPhaseSlopEdit, s.m_PhaseSlop, 0.0f, 0.4f);
    DDX_RadioIndex(pDX, m_pType, 2, s.m_Type);
}

void CDetectEventLatencyPhaseGroups::EnableControls()
{
    // The edits start as null, so a call that comes while the constructor is still building the
    // dialog ends here.
    if (!m_pLatencyEdit) return;
    const bool phase = Settings().m_Type == CDetectEventLatencyPhaseGroupsSettings::kPhase;
    m_pLatencyEdit->setEnabled(!phase);
    m_pLatencySlopEdit->setEnabled(!phase);
    m_pPhaseEdit->setEnabled(phase);
    m_pPhaseSlopEdit->setEnabled(phase);
}

void CDetectEventLatencyPhaseGroups::OnValuesChanged()
{
    // The result isn't tested: a rejected entry still counts as a change, and EnableControls works
    // from whatever m_Type holds.
    UpdateData(true);
    m_bApplied = false;
    EnableControls();
}

void CDetectEventLatencyPhaseGroups::RetrieveData(int arg)
{
    m_bApplied = false;
    CEventAnalRgnBase::RetrieveData(arg);
}

void CDetectEventLatencyPhaseGroups::OnBnClickedApply()
{
    // Typed values must reach the settings before detection; if one is rejected, nothing is
    // detected and m_bApplied keeps its value.
    if (!m_pDoc || !UpdateData(true)) return;
    DetectLatencyPhaseGroups(*m_pDoc, Settings());
    InitFromDoc();
    // Set last, since a RetrieveData set off by the steps above would clear it.
    m_bApplied = true;
}

void CDetectEventLatencyPhaseGroups::accept()
{
    if (!m_bApplied) OnBnClickedApply();
    close();
}
