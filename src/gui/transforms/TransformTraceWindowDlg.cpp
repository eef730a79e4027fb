/*
 * Keeps one quantity, the half window, in two edits: the settings hold it as a time in ms, and the
 * sample count is derived from it through the sample interval. CreateWindowControls makes the
 * edits and OnInitDialog then gives them their ranges and values. After that a change in an edit
 * arrives in OnNumericEditChanged, which adjusts the partner, stores the values and refreshes the
 * preview. The partner is written with notification off, so the two edits do not keep answering
 * each other.
 */
#include "transforms/TransformTraceWindowDlg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <cfloat>
#include <climits>

#include "doc/DataDoc.h"
#include "kit/NumericEditWithSpin.h"
#include "numerics/Rounding.h"
#include "transforms/TransformTraceWindowSettings.h"

CTransformTraceWindowDlg::CTransformTraceWindowDlg(CTransformTraceWindowSettings& settings, QWidget* parent)
    : CTransformTraceDlg(settings, parent), m_WindowSettings(settings)
{
}

void CTransformTraceWindowDlg::CreateWindowControls(QBoxLayout* layout, bool iterations)
{
    auto* grid = new QGridLayout;
    m_pHalfTime = new CNumericEditWithSpin(this);
    m_pHalfSamples = new CNumericEditWithSpin(this);
    m_pHalfTime->SetDlgCtrlID(kHalfWindowTimeEditId);
    m_pHalfSamples->SetDlgCtrlID(kHalfWindowSamplesEditId);
    // Each label greys with its box (kit/WindowConventions.h).
    auto* timeLabel = new QLabel(QStringLiteral("Half window time (ms)"), this);
    timeLabel->setBuddy(m_pHalfTime);
    auto* samplesLabel = new QLabel(QStringLiteral("Half window samples"), this);
    samplesLabel->setBuddy(m_pHalfSamples);
    grid->addWidget(timeLabel, 0, 0);
    grid->addWidget(m_pHalfTime, 0, 1);
    grid->addWidget(samplesLabel, 1, 0);
    grid->addWidget(m_pHalfSamples, 1, 1);
    connect(m_pHalfTime, &CNumericEditWithSpin::NumericEditChanged, this, &CTransformTraceWindowDlg::OnNumericEditChanged);
    connect(m_pHalfSamples, &CNumericEditWithSpin::NumericEditChanged, this, &CTransformTraceWindowDlg::OnNumericEditChanged);
    if (iterations) {
        m_pIterations = new CNumericEditWithSpin(this);
        m_pIterations->SetDlgCtrlID(kIterationsEditId);
        grid->addWidget(new QLabel(QStringLiteral("Iterations"), this), 2, 0);
        grid->addWidget(m_pIterations, 2, 1);
        connect(m_pIterations, &CNumericEditWithSpin::NumericEditChanged, this, &CTransformTraceWindowDlg::OnNumericEditChanged);
    }
    m_WindowSettings.m_HasIterations = iterations;
    layout->addLayout(grid);
}

bool CTransformTraceWindowDlg::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    if (m_pIterations) m_pIterations->InitInt(1, 10, 1, QStringLiteral("%2d"), m_WindowSettings.m_Iterations);
    // The interval has to be set before the sample count is worked out from it below. Without a
    // document, the interval already in the settings is used.
    if (GetDoc()) m_WindowSettings.m_SampleInterval = GetDoc()->GetSampleIntervalF();
    if (m_pHalfTime) {
        m_pHalfTime->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.3f"), m_WindowSettings.m_HalfWindowTime);
        m_pHalfSamples->InitInt(0, INT_MAX, 1, QStringLiteral("%2d"),
                                CTransformTraceWindowSettings::HalfWindowSamples(m_WindowSettings.m_HalfWindowTime,
                                                                                  m_WindowSettings.m_SampleInterval));
    }
    return true;
}

void CTransformTraceWindowDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    // The base OnInitDialog calls UpdateData(false) before this class has initialised its edits,
    // and they take no part in that exchange. The null test covers a dialog without window
    // controls.
    if (!m_pHalfTime || m_pHalfTime->GetKind() == CNumericEditWithSpin::kNone) return;
    if (pDX->m_bSaveAndValidate) {
        m_WindowSettings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
        if (m_pIterations) m_WindowSettings.m_Iterations = m_pIterations->GetIntValue();
        return;
    }
    // Loaded values go to their edits; the samples follow only when the time edit changes.
    m_pHalfTime->SetFloatValue(m_WindowSettings.m_HalfWindowTime, false);
    if (m_pIterations) m_pIterations->SetIntValue(m_WindowSettings.m_Iterations, false);
}

int CTransformTraceWindowDlg::GetFullWindowSamples() const { return m_WindowSettings.GetFullWindowSamples(); }

// The settings take ms as given, while the sample count follows only when there is a document.
// notify goes with the second write, when both edits already hold their new values.
void CTransformTraceWindowDlg::SetHalfWindowTime(float ms, bool notify)
{
    m_pHalfTime->SetFloatValue(ms, false);
    m_WindowSettings.m_HalfWindowTime = ms;
    if (GetDoc()) m_pHalfSamples->SetIntValue(numerics::RoundToInt(ms / GetDoc()->GetSampleInterval()), notify);
}

// Without a document only the samples edit changes, and the stored time stays as it was. Otherwise
// the time is read back from its edit, so the settings hold what that edit accepted.
void CTransformTraceWindowDlg::SetHalfWindowSamples(int n, bool notify)
{
    m_pHalfSamples->SetIntValue(n, false);
    if (GetDoc()) {
        m_pHalfTime->SetFloatValue(float(n) * GetDoc()->GetSampleIntervalF(), notify);
        m_WindowSettings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
    }
}

int CTransformTraceWindowDlg::OnNumericEditChanged(int id)
{
    const float interval = m_WindowSettings.m_SampleInterval;
    // With an interval of 0.1 ms, 25 samples set the time to 2.5 ms. A typed time of 2.54 ms gives
    // 25 samples and stays 2.54, as the time is not snapped to whole samples. A change of the
    // iterations matches neither id and leaves both edits alone.
    if (id == kHalfWindowSamplesEditId)
        m_pHalfTime->SetFloatValue(float(m_pHalfSamples->GetIntValue()) * interval, false);
    else if (id == kHalfWindowTimeEditId)
        m_pHalfSamples->SetIntValue(numerics::RoundFloatToInt(m_pHalfTime->GetFloatValue() / interval), false);
    m_WindowSettings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
    if (m_pIterations) m_WindowSettings.m_Iterations = m_pIterations->GetIntValue();
    UpdatePreview();
    return 0;
}
