/*
 * Edits the limits of a value filter and keeps the derived ones up to date. Control events first
 * save the fields into the shared settings object where they need to, then RefreshLimits computes
 * the statistics, turns them into limits and shows them. A changed multiplier takes a shorter path
 * that reuses the statistics. EnableLimitControls follows the chosen source and limit type, so it
 * has to run after those are stored.
 */
#include "events/edit/EventValueFilter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventValueFilterSettings.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "view/RadioIndex.h"

CEventValueFilter::CEventValueFilter(QWidget* parent)
    : CEventBaseNonModalDlg(std::make_unique<CEventValueFilterSettings>(), EAnalysisWnd::EventValueFilter, parent)
{
    setWindowTitle(tr("Value Filter"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());

    auto* grid = new QGridLayout;
    m_pMeasureCombo = new CEvParamCombo(this);
    m_pMeasureCombo->Init(CEventValueFilterSettings::OfferedMeasures(), GetEvParamName);
    grid->addWidget(new QLabel(tr("Filter by"), this), 0, 0);
    grid->addWidget(m_pMeasureCombo, 0, 1, 1, 3);

    auto* sources = new QGroupBox(tr("Limit source"), this);
    auto* sourceLayout = new QVBoxLayout(sources);
    // The order is fixed by the settings: the button's index is stored as m_LimitSource, so moving
    // a text here would change the meaning of stored values.
    const char* const sourceTexts[] = {"user value", "trace percentile", "mean +/- sd x mult", "med +/- rob sd x mult",
                                       "tagged event"};
    for (int i = 0; i < 5; ++i) {
        m_pSource[i] = new QRadioButton(tr(sourceTexts[i]), sources);
        sourceLayout->addWidget(m_pSource[i]);
        connect(m_pSource[i], &QRadioButton::clicked, this, [this, i] {
            // Stores the new source before EnableLimitControls reads it. If a field fails
            // validation, the handler stops and leaves the enabled states as they were.
            if (!UpdateData(true)) return;
            EnableLimitControls();
            // Switching to typed limits skips the recalculation, so the numbers last shown stay as
            // a starting point for editing.
            if (i != CEventValueFilterSettings::kUserValue) RefreshLimits();
        });
    }
    auto* types = new QGroupBox(tr("Limit"), this);
    auto* typeLayout = new QVBoxLayout(types);
    // The index becomes m_LimitType, so this order must match the settings' constants too.
    const char* const typeTexts[] = {"Min", "Max", "Min and max"};
    for (int i = 0; i < 3; ++i) {
        m_pType[i] = new QRadioButton(tr(typeTexts[i]), types);
        typeLayout->addWidget(m_pType[i]);
        connect(m_pType[i], &QRadioButton::clicked, this, [this] {
            // The type decides only which limits are used, so the statistics need no new
            // calculation.
            if (UpdateData(true)) EnableLimitControls();
        });
    }
    grid->addWidget(sources, 1, 0, 1, 2);
    grid->addWidget(types, 1, 2, 1, 2);

    m_pMinEdit = new CEditEnter(this);
    m_pMaxEdit = new CEditEnter(this);
    m_pMinMultEdit = new CEditEnter(this);
    m_pMaxMultEdit = new CEditEnter(this);
    m_pLowerPctEdit = new CEditEnter(this);
    m_pUpperPctEdit = new CEditEnter(this);
    m_pMinTagEdit = new CEditEnter(this);
    m_pMaxTagEdit = new CEditEnter(this);
    m_pTagChanEdit = new CEventChanEdit(this);
    m_pTagChanEdit->SetDlgCtrlID(kTagChanItem);
    m_pTagChanEdit->Init(-1, true);
    grid->addWidget(new QLabel(tr("Min val"), this), 2, 0);
    grid->addWidget(m_pMinEdit, 2, 1);
    grid->addWidget(new QLabel(tr("Max val"), this), 2, 2);
    grid->addWidget(m_pMaxEdit, 2, 3);
    grid->addWidget(new QLabel(tr("mult"), this), 3, 0);
    grid->addWidget(m_pMinMultEdit, 3, 1);
    grid->addWidget(m_pMaxMultEdit, 3, 3);
    grid->addWidget(new QLabel(tr("%cent"), this), 4, 0);
    grid->addWidget(m_pLowerPctEdit, 4, 1);
    grid->addWidget(m_pUpperPctEdit, 4, 3);
    grid->addWidget(new QLabel(tr("tag"), this), 5, 0);
    grid->addWidget(m_pMinTagEdit, 5, 1);
    grid->addWidget(m_pMaxTagEdit, 5, 3);
    grid->addWidget(new QLabel(tr("chan"), this), 6, 0);
    grid->addWidget(m_pTagChanEdit, 6, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());

    connect(m_pTagChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int id, int c) { OnEventChanChanged(id, c); });
    connect(m_pMeasureCombo, &QComboBox::activated, this, [this] { OnMeasureSelected(); });
    if (m_pTraceEdit)
        connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int trace) { OnParentTraceChanged(trace); });
    // Texts and numbers: recompute when the value that drives the statistics or the limits changed.
    for (CEditEnter* e : {m_pMinTagEdit, m_pMaxTagEdit, m_pLowerPctEdit, m_pUpperPctEdit, m_pMinMultEdit, m_pMaxMultEdit})
        connect(e, &CEditEnter::KillFocus, this, [this, e] {
            CEventValueFilterSettings& s = Settings();
            // Copies the old values, because UpdateData(true) overwrites the same settings object
            // that s refers to. Losing focus does not mean that anything changed, so the
            // comparison below decides whether there is work to do.
            const std::string minTag = s.m_MinTag, maxTag = s.m_MaxTag;
            const float lower = s.m_LowerPercentile, upper = s.m_UpperPercentile, minMult = s.m_MinMult,
                        maxMult = s.m_MaxMult;
            if (!UpdateData(true)) return;
            // Tags and percentiles select what the statistics are taken from. A percentile going
            // from 5 to 10 differs by far more than 1e-7 and counts as a change; leaving the field
            // untouched does not.
            const bool statsChanged = s.m_MinTag != minTag || s.m_MaxTag != maxTag ||
                                      std::fabs(s.m_LowerPercentile - lower) >= 1e-7f ||
                                      std::fabs(s.m_UpperPercentile - upper) >= 1e-7f;
            const bool multChanged = std::fabs(s.m_MinMult - minMult) >= 1e-7f || std::fabs(s.m_MaxMult - maxMult) >= 1e-7f;
            if (statsChanged) RefreshLimits();
            else if (multChanged) {
                // A multiplier is applied to statistics already held in the settings, so the
                // events need not be measured again.
                s.UpdateLimits();
                UpdateData(false);
            }
            (void)e;
        });
}

CEventValueFilterSettings& CEventValueFilter::Settings() const
{
    return static_cast<CEventValueFilterSettings&>(EventSettings());
}

bool CEventValueFilter::OnInitDialog()
{
    CEventBaseNonModalDlg::OnInitDialog();
    AddToolTip(m_pMeasureCombo, tr("Select the event parameter type by which to filter"));
    AddToolTip(m_pSource[0], tr("Enter the value limits explicitly"));
    AddToolTip(m_pSource[2], tr("Calculate value limits from mean +/- sd * multiplier of event values"));
    AddToolTip(m_pSource[3], tr("Calculate value limits from median +/- robust sd * multiplier of event values"));
    AddToolTip(m_pSource[1], tr("Calculate value limits from percentiles of event values"));
    AddToolTip(m_pSource[4], tr("Calculate value limits from value of tagged event * multiplier"));
    AddToolTip(m_pMinTagEdit, tr("Text tag to identify source event for minimum limit calculation"));
    AddToolTip(m_pMaxTagEdit, tr("Text tag to identify source event for maxmimum limit calculation"));
    AddToolTip(m_pTagChanEdit, tr("Event channel containing tagged event for limit calculation"));
    AddToolTip(m_pMinMultEdit, tr("Multiplier for minimum limit"));
    AddToolTip(m_pMaxMultEdit, tr("Multiplier for maximum limit"));
    AddToolTip(m_pLowerPctEdit, tr("Min limit is lower percentile of event values"));
    AddToolTip(m_pUpperPctEdit, tr("Max limit is upper percentile of event values"));
    AddToolTip(m_pType[0], tr("Event value must be greater than the minimum limit for acceptance"));
    AddToolTip(m_pType[1], tr("Event value must be less than the maximum limit for acceptance"));
    AddToolTip(m_pType[2], tr("Event value must be more than the minimum and less than the maximum limit for acceptance"));
    AddToolTip(m_pMinEdit, tr("Enter the minimum allowed value of the selected parameter"));
    AddToolTip(m_pMaxEdit, tr("Enter the maximum allowed value of the selected parameter"));
    // The steps after this depend on the settings it may replace: the combo, the fields and the
    // enabled states are all set from the final values.
    LoadPendingConfig();
    // DoDataExchange reads the combo but does not set it, so the stored measure must be selected
    // here. Otherwise the next save would replace m_Measure with whatever the combo had selected.
    m_pMeasureCombo->SelectParam(Settings().m_Measure, GetEvParamName);
    m_pSourceEdit->LinkEvParamCombo(m_pMeasureCombo);
    UpdateData(false);
    EnableLimitControls();
    return true;
}

void CEventValueFilter::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseNonModalDlg::DoDataExchange(pDX);
    CEventValueFilterSettings& s = Settings();
    DDX_Text(pDX, m_pMinEdit, s.m_Min);
    DDX_Text(pDX, m_pMaxEdit, s.m_Max);
    DDX_RadioIndex(pDX, m_pSource, 5, s.m_LimitSource);
    DDX_RadioIndex(pDX, m_pType, 3, s.m_LimitType);
    DDX_Text(pDX, m_pMinMultEdit, s.m_MinMult);
    DDX_Text(pDX, m_pMaxMultEdit, s.m_MaxMult);
    DDX_Text(pDX, m_pLowerPctEdit, s.m_LowerPercentile);
    // Each percentile is checked on its own against 0 to 100, both ends included.
    DDV_MinMaxFloat(pDX, m_pLowerPctEdit, s.m_LowerPercentile, 0.0f, 100.0f);
    DDX_Text(pDX, m_pUpperPctEdit, s.m_UpperPercentile);
    DDV_MinMaxFloat(pDX, m_pUpperPctEdit, s.m_UpperPercentile, 0.0f, 100.0f);
    DDX_Text(pDX, m_pMinTagEdit, s.m_MinTag);
    DDX_Text(pDX, m_pMaxTagEdit, s.m_MaxTag);
    if (pDX->m_bSaveAndValidate) {
        s.m_TagChan = m_pTagChanEdit->GetChan();
        const int code = m_pMeasureCombo->GetSelParam();
        // With nothing selected the combo reports CB_ERR, and the previous measure is kept instead
        // of storing the error code.
        if (code != CEvParamCombo::CB_ERR) s.m_Measure = code;
    } else {
        m_pTagChanEdit->SetChan(s.m_TagChan, false);
    }
}

// Sets the controls from the stored settings, not from the buttons, so callers save first.
// Example: kMeanSD with kMin leaves the minimum enabled but read-only and its multiplier editable,
// while the maximum, its multiplier, the percentiles and the tag fields are disabled.
void CEventValueFilter::EnableLimitControls()
{
    const CEventValueFilterSettings& s = Settings();
    using S = CEventValueFilterSettings;
    // Written as "not the other one" so that "Min and max" makes both true.
    const bool minUsed = s.m_LimitType != S::kMax, maxUsed = s.m_LimitType != S::kMin;
    const bool typed = s.m_LimitSource == S::kUserValue;
    const bool mult = s.m_LimitSource == S::kMeanSD || s.m_LimitSource == S::kMedianRobustSD || s.m_LimitSource == S::kTaggedEvent;
    m_pMinEdit->setEnabled(minUsed);
    m_pMaxEdit->setEnabled(maxUsed);
    // Derived limits are read-only rather than disabled, so a limit in use does not look switched
    // off.
    m_pMinEdit->setReadOnly(!typed);
    m_pMaxEdit->setReadOnly(!typed);
    m_pMinMultEdit->setEnabled(mult && minUsed);
    m_pMaxMultEdit->setEnabled(mult && maxUsed);
    m_pLowerPctEdit->setEnabled(s.m_LimitSource == S::kPercentile && minUsed);
    m_pUpperPctEdit->setEnabled(s.m_LimitSource == S::kPercentile && maxUsed);
    m_pTagChanEdit->EnableWindow(s.m_LimitSource == S::kTaggedEvent);
    m_pMinTagEdit->setEnabled(s.m_LimitSource == S::kTaggedEvent && minUsed);
    m_pMaxTagEdit->setEnabled(s.m_LimitSource == S::kTaggedEvent && maxUsed);
}

void CEventValueFilter::EnableControls()
{
    // The parent trace can be changed for every measure except the variable one.
    if (m_pTraceEdit) m_pTraceEdit->setEnabled(Settings().m_Measure != kEvParamVariable);
}

// Without a document there are no events to measure, and the shown limits stay as they are. The
// order matters: UpdateLimits works from the statistics that CalcLimitStats has just stored. The
// final UpdateData(false) rewrites all exchanged fields, so text not yet saved to the settings is
// replaced.
void CEventValueFilter::RefreshLimits()
{
    if (!m_pDoc) return;
    Settings().CalcLimitStats(*m_pDoc);
    Settings().UpdateLimits();
    UpdateData(false);
}

void CEventValueFilter::OnEventChanChanged(int id, int chan)
{
    // The tag channel belongs to this dialog alone, so it is stored here and the base is not told.
    // For other channel controls the base handles the change first, and the limits are
    // recalculated after it.
    if (id == kTagChanItem) {
        Settings().m_TagChan = chan;
        RefreshLimits();
        return;
    }
    CEventBaseNonModalDlg::OnEventChanChanged(id, chan);
    RefreshLimits();
}

void CEventValueFilter::OnParentTraceChanged(int trace)
{
    CEventValueFilterSettings& s = Settings();
    s.m_ParentTrace = trace;
    // Writes to the document immediately, without waiting for Apply, and before RefreshLimits so
    // that the statistics see the new parent. A negative source channel has no parent to set.
    if (m_pDoc && s.m_SourceChan >= 0) m_pDoc->SetEventChanParent(s.m_SourceChan, trace);
    RefreshLimits();
}

void CEventValueFilter::OnMeasureSelected()
{
    // Brings the new measure into the settings, which both calls below read; an invalid field ends
    // the handler before either runs.
    if (!UpdateData(true)) return;
    EnableControls();
    RefreshLimits();
}
