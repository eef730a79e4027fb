/*
 * Lets the user choose how a trace is rescaled and, for delta F/F0, where the baseline F0 comes
 * from. Choices and text boxes reach m_Settings through DoDataExchange, while the spin edits write
 * to it directly in OnNumericEditChanged. The half window appears both in samples and as a time,
 * but only the time is stored, and the sample count is derived from it with the document's
 * sampling interval. EnableControls then works from the settings, so it has to run after they
 * change.
 */
#include "filters/Normalize.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <cfloat>
#include <climits>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"
#include "numerics/Rounding.h"

namespace {

// Maps a group of radio buttons to the index of the checked one. When saving with none checked,
// value is left alone; when loading, a value outside 0 to N - 1 leaves the buttons as they are,
// which also guards the array access.
template <std::size_t N> void NormalizeExchangeRadio(CDataExchange* pDX, const std::array<QRadioButton*, N>& group, int& value)
{
    if (pDX->m_bSaveAndValidate) {
        for (std::size_t i = 0; i < N; ++i)
            if (group[i]->isChecked()) value = int(i);
    } else if (value >= 0 && std::size_t(value) < N) {
        group[std::size_t(value)]->setChecked(true);
    }
}

// The spin button is switched separately from its edit, and the edit may have none, hence the null
// test.
void NormalizeEnable(CNumericEditWithSpin* edit, bool enable)
{
    edit->setEnabled(enable);
    if (edit->GetSpin()) edit->GetSpin()->setEnabled(enable);
}

}  // namespace

CNormalize::CNormalize(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Normalize"));
    auto* layout = new QVBoxLayout(this);
    // The two boxes of parameters side by side, so that the dialog fits a low screen.
    auto* boxes = new QHBoxLayout;
    layout->addLayout(boxes);
    auto* general = new QGroupBox(QStringLiteral("General parameters"), this);
    auto* generalLayout = new QVBoxLayout(general);
    // The index of each text is the value of m_RangeChoice, so the order must match the constants
    // in the settings class, such as kDeltaF.
    const char* const ranges[] = {"min : max -> 0 : 1", "min : max -> -1 : 1", "0 : max -> 0 : 1", "delta F/F0"};
    auto* rangeGroup = new QButtonGroup(this);
    for (std::size_t i = 0; i < 4; ++i) {
        m_Range[i] = new QRadioButton(QString::fromLatin1(ranges[i]), general);
        rangeGroup->addButton(m_Range[i]);
        generalLayout->addWidget(m_Range[i]);
        connect(m_Range[i], &QRadioButton::clicked, this, &CNormalize::OnChoiceClicked);
    }
    m_pTreatSections = new QCheckBox(QStringLiteral("Treat episodes/gapped data independently"), general);
    generalLayout->addWidget(m_pTreatSections);
    generalLayout->addStretch(1);
    boxes->addWidget(general);

    auto* params = new QGroupBox(QStringLiteral("Transform parameters"), this);
    auto* grid = new QGridLayout(params);
    m_pF0Label = new QLabel(QStringLiteral("F0 from:"), params);
    grid->addWidget(m_pF0Label, 0, 0);
    // Here too the index is the stored value, m_F0Source, and must agree with kTimeAverage,
    // kUserValue and the other source constants.
    const char* const sources[] = {"avg whole record/episode", "avg user specified time", "user-specified value",
                                   "percentile filter", "lowest average"};
    auto* sourceGroup = new QButtonGroup(this);
    for (std::size_t i = 0; i < 5; ++i) {
        m_Source[i] = new QRadioButton(QString::fromLatin1(sources[i]), params);
        sourceGroup->addButton(m_Source[i]);
        grid->addWidget(m_Source[i], int(i) + 1, 0);
        connect(m_Source[i], &QRadioButton::clicked, this, &CNormalize::OnChoiceClicked);
    }
    // EnableControls picks these labels by number, so a change of order here has to be made there
    // as well.
    const char* const labels[] = {"Start time", "Duration", "User val", "Half window (samples, time)", "Percentile",
                                  "Camera baseline", "F0 offset"};
    for (std::size_t i = 0; i < 7; ++i) m_Labels[i] = new QLabel(QString::fromLatin1(labels[i]), params);
    m_pStart = new CEditEnter(params);
    m_pDuration = new CEditEnter(params);
    m_pUserF0 = new CEditEnter(params);
    m_pCamera = new CEditEnter(params);
    m_pOffset = new CEditEnter(params);
    m_pHalfSamples = new CNumericEditWithSpin(params);
    m_pHalfTime = new CNumericEditWithSpin(params);
    m_pPercentile = new CNumericEditWithSpin(params);
    // The IDs are how OnNumericEditChanged, the one handler shared by the three edits, tells which
    // of them changed.
    m_pHalfSamples->SetDlgCtrlID(kHalfSamplesId);
    m_pHalfTime->SetDlgCtrlID(kHalfTimeId);
    m_pPercentile->SetDlgCtrlID(kPercentileId);
    grid->addWidget(m_Labels[0], 6, 0);
    grid->addWidget(m_pStart, 6, 1);
    grid->addWidget(m_Labels[1], 7, 0);
    grid->addWidget(m_pDuration, 7, 1);
    grid->addWidget(m_Labels[2], 8, 0);
    grid->addWidget(m_pUserF0, 8, 1);
    grid->addWidget(m_Labels[3], 9, 0);
    grid->addWidget(m_pHalfSamples, 9, 1);
    grid->addWidget(m_pHalfTime, 9, 2);
    grid->addWidget(m_Labels[4], 10, 0);
    grid->addWidget(m_pPercentile, 10, 1);
    grid->addWidget(m_Labels[5], 11, 0);
    grid->addWidget(m_pCamera, 11, 1);
    grid->addWidget(m_Labels[6], 12, 0);
    grid->addWidget(m_pOffset, 12, 1);
    boxes->addWidget(params);
    connect(m_pStart, &CEditEnter::KillFocus, this, &CNormalize::OnKillFocusTimes);
    connect(m_pDuration, &CEditEnter::KillFocus, this, &CNormalize::OnKillFocusTimes);
    for (CNumericEditWithSpin* e : {m_pHalfSamples, m_pHalfTime, m_pPercentile})
        connect(e, &CNumericEditWithSpin::NumericEditChanged, this, &CNormalize::OnNumericEditChanged);

    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CNormalize::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_Range[0]->setToolTip(QStringLiteral("Normalize so that the range of data lies between 0 and 1"));
    m_Range[1]->setToolTip(QStringLiteral("Normalize so that the range of data lies between -1 and 1"));
    m_Range[2]->setToolTip(QStringLiteral("Normalize so that the 0 stays at 0, and the maximum data value is 1"));
    m_Range[3]->setToolTip(QStringLiteral(
        "Normalize so that each datum is replaced by the difference between the datum and the average, divided by the average"));
    m_pTreatSections->setToolTip(QStringLiteral(
        "Check to treat each episode or gap-separated section separately, else normalization crosses episodes/gaps"));
    m_Source[0]->setToolTip(QStringLiteral("Calculate baseline F0 as the average across the whole recording or episode"));
    m_Source[1]->setToolTip(QStringLiteral(
        "Calculate baseline F0 as the average across the user specified time relative to the whole recording or episode"));
    m_Source[2]->setToolTip(QStringLiteral("Use user-specified value as baseline F0"));
    m_Source[3]->setToolTip(QStringLiteral("Use percentile filter as baseline F0"));
    m_Source[4]->setToolTip(QStringLiteral("Use region with lowest average value as baseline F0"));
    m_pStart->setToolTip(QStringLiteral("Set the start time (ms) for calculating the average"));
    m_pDuration->setToolTip(QStringLiteral("Set the duration (ms) for calculating the average"));
    m_pUserF0->setToolTip(QStringLiteral("Set baseline F0 value explicitly"));
    // Without a document, an interval of 0.1 stands in, so the conversions between samples and
    // time still have a nonzero divisor.
    const float interval = GetDoc() ? GetDoc()->GetSampleIntervalF() : 0.1f;
    // The half window starts at 50 samples, whatever time the settings held before. At an interval
    // of 0.1 that is a time of 5.0, and the sample edit below gets 5.0 / 0.1, rounded to 50.
    m_Settings.m_HalfWindowTime = 50.0f * interval;
    m_pHalfTime->InitFloat(interval, FLT_MAX, 1.0f, QStringLiteral("%.1f"), m_Settings.m_HalfWindowTime);
    m_pHalfSamples->InitInt(1, INT_MAX, 1, QStringLiteral("%2d"),
                            numerics::RoundToInt(double(m_Settings.m_HalfWindowTime) / double(interval)));
    m_pPercentile->InitInt(0, 100, 5, QStringLiteral("%2d"), m_Settings.m_Percentile);
    // Treating sections separately makes sense only for episodic or gapped data. The document
    // decides the starting value, and for one continuous record the box is cleared and disabled.
    const bool sectioned = GetDoc() && (GetDoc()->IsEpisodic() || GetDoc()->HasGaps());
    m_Settings.m_TreatSections = sectioned ? 1 : 0;
    m_pTreatSections->setEnabled(sectioned);
    // The spin edits must be initialised before this, since DoDataExchange skips them while they
    // have no kind. The pending configuration comes next, and enabling follows the settings that
    // result.
    UpdateData(false);
    LoadPendingConfig();
    EnableControls();
    return true;
}

void CNormalize::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    NormalizeExchangeRadio(pDX, m_Range, m_Settings.m_RangeChoice);
    DDX_Check(pDX, m_pTreatSections, m_Settings.m_TreatSections);
    NormalizeExchangeRadio(pDX, m_Source, m_Settings.m_F0Source);
    DDX_Text(pDX, m_pStart, m_Settings.m_StartTime);
    // Each range check directly follows the exchange of its own box, so it tests the value just
    // read and belongs to that control.
    DDV_MinMaxFloat(pDX, m_pStart, m_Settings.m_StartTime, 0.0f, 1e10f);
    DDX_Text(pDX, m_pDuration, m_Settings.m_Duration);
    DDV_MinMaxFloat(pDX, m_pDuration, m_Settings.m_Duration, 1.0f, 1e10f);
    DDX_Text(pDX, m_pUserF0, m_Settings.m_UserF0);
    DDX_Text(pDX, m_pCamera, m_Settings.m_CameraBaseline);
    // The upper bound is the largest finite float, so in practice only the lower bound of 0
    // restricts the camera baseline and, below, the offset.
    DDV_MinMaxFloat(pDX, m_pCamera, m_Settings.m_CameraBaseline, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pOffset, m_Settings.m_F0Offset);
    DDV_MinMaxFloat(pDX, m_pOffset, m_Settings.m_F0Offset, 0.0f, 3.4028235e38f);
    // Until OnInitDialog has set up the spin edits there is no usable value in them, so an
    // exchange made earlier ends here, with the buttons and text boxes already done.
    if (m_pHalfTime->GetKind() == CNumericEditWithSpin::kNone) return;
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
        m_Settings.m_Percentile = m_pPercentile->GetIntValue();
    } else {
        // The time is set only when it differs. Passing true lets the change be announced, which
        // brings OnNumericEditChanged in to convert it: at an interval of 0.1, a time of 7.5 gives
        // 75 samples.
        if (m_pHalfTime->GetFloatValue() != m_Settings.m_HalfWindowTime)
            m_pHalfTime->SetFloatValue(m_Settings.m_HalfWindowTime, true);   // the samples follow
        m_pPercentile->SetIntValue(m_Settings.m_Percentile, false);
        EnableControls();   // settings loaded into the open dialog may bring another range or source
    }
}

void CNormalize::accept()
{
    if (!UpdateData(true)) return;
    // The name is built after the exchange so that it carries the range now selected, and before
    // the base closes the dialog.
    m_Settings.m_BatchName = std::string("Normalize: ") + CNormalizeSettings::RangeName(m_Settings.m_RangeChoice);
    CTransformTraceDlg::accept();
}

// Range and source buttons share this handler, since either choice can change which parameters
// apply. If the exchange fails, neither the preview nor the enabling is touched.
void CNormalize::OnChoiceClicked()
{
    if (!UpdateData(true)) return;
    UpdatePreview();
    EnableControls();
}

void CNormalize::OnKillFocusTimes()
{
    if (UpdateData(true)) UpdatePreview();
}

int CNormalize::OnNumericEditChanged(int id)
{
    const float interval = GetDoc() ? GetDoc()->GetSampleIntervalF() : 0.1f;
    // Whichever half-window edit changed drives the other. Passing false keeps the converted value
    // from being announced, so the two edits do not keep triggering each other. At an interval of
    // 0.1, 30 samples become a time of 3.0, while a time of 7.54 becomes 75 samples, the nearest
    // whole number.
    if (id == kHalfSamplesId)
        m_pHalfTime->SetFloatValue(float(m_pHalfSamples->GetIntValue()) * interval, false);
    else if (id == kHalfTimeId)
        m_pHalfSamples->SetIntValue(numerics::RoundToInt(double(m_pHalfTime->GetFloatValue()) / double(interval)), false);
    // Read after the conversion above, so a change made in samples is stored as its new time. The
    // percentile needs no conversion and is simply stored again on each call.
    m_Settings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
    m_Settings.m_Percentile = m_pPercentile->GetIntValue();
    UpdatePreview();
    return 0;
}

void CNormalize::EnableControls()
{
    // Every baseline control depends on the delta F/F0 range; with another range they are all
    // disabled, whatever the source.
    const bool deltaF = m_Settings.m_RangeChoice == CNormalizeSettings::kDeltaF;
    const int source = m_Settings.m_F0Source;
    m_pF0Label->setEnabled(deltaF);
    for (QRadioButton* b : m_Source) b->setEnabled(deltaF);
    const bool times = deltaF && source == CNormalizeSettings::kTimeAverage;
    m_Labels[0]->setEnabled(times);
    m_pStart->setEnabled(times);
    m_Labels[1]->setEnabled(times);
    m_pDuration->setEnabled(times);
    const bool user = deltaF && source == CNormalizeSettings::kUserValue;
    m_Labels[2]->setEnabled(user);
    m_pUserF0->setEnabled(user);
    // Two sources use the half window, but only one uses the percentile. With "lowest average"
    // chosen, the window edits are enabled and the percentile edit is not.
    const bool window = deltaF && (source == CNormalizeSettings::kPercentileFilter || source == CNormalizeSettings::kLowestAverage);
    m_Labels[3]->setEnabled(window);
    NormalizeEnable(m_pHalfSamples, window);
    NormalizeEnable(m_pHalfTime, window);
    const bool percentile = deltaF && source == CNormalizeSettings::kPercentileFilter;
    m_Labels[4]->setEnabled(percentile);
    NormalizeEnable(m_pPercentile, percentile);
    // Camera baseline and offset go with every F0 source except a value typed by the user.
    const bool camera = deltaF && source != CNormalizeSettings::kUserValue;
    m_Labels[5]->setEnabled(camera);
    m_pCamera->setEnabled(camera);
    m_Labels[6]->setEnabled(camera);
    m_pOffset->setEnabled(camera);
}
