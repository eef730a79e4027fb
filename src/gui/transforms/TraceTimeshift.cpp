/*
 * Edits a single shift through two linked boxes, one in samples and one in time. The time is the
 * stored value; the sample count is derived from it through the sample interval, which is
 * therefore copied from the document before either box is initialised. An edit in one box rewrites
 * the other, stores the time and refreshes the preview.
 */
#include "transforms/TraceTimeshift.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include "doc/DataDoc.h"
#include "kit/NumericEditWithSpin.h"
#include "numerics/Rounding.h"

CTraceTimeshift::CTraceTimeshift(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Trace Timeshift"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Timeshift"), this);
    auto* grid = new QGridLayout(group);
    m_pSamples = new CNumericEditWithSpin(group);
    m_pTime = new CNumericEditWithSpin(group);
    m_pSamples->SetDlgCtrlID(kSamplesEditId);
    m_pTime->SetDlgCtrlID(kTimeEditId);
    grid->addWidget(new QLabel(QStringLiteral("Samples"), group), 0, 0);
    grid->addWidget(m_pSamples, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time"), group), 1, 0);
    grid->addWidget(m_pTime, 1, 1);
    layout->addWidget(group);
    CreateTraceControls(layout, true, QStringLiteral("Traces to process (1-16)"));
    CreateTransformControls(layout, true, QStringLiteral("Append comment"));
    connect(m_pSamples, &CNumericEditWithSpin::NumericEditChanged, this, &CTraceTimeshift::OnNumericEditChanged);
    connect(m_pTime, &CNumericEditWithSpin::NumericEditChanged, this, &CTraceTimeshift::OnNumericEditChanged);
}

bool CTraceTimeshift::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    if (GetDoc()) m_Settings.m_SampleInterval = GetDoc()->GetSampleIntervalF();
    m_pTime->InitFloat(-2147483648.0f, 2147483648.0f, 1.0f, QStringLiteral("%.3f"), m_Settings.m_ShiftTime);
    m_pSamples->InitInt(INT_MIN, INT_MAX, 1, QStringLiteral("%2d"), m_Settings.GetShiftSamples());
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CTraceTimeshift::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    // An exchange can arrive before InitFloat has run, while the box is still of kind kNone and
    // has no value to read or compare.
    if (!m_pTime || m_pTime->GetKind() == CNumericEditWithSpin::kNone) return;
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_ShiftTime = m_pTime->GetFloatValue();
    else if (m_pTime->GetFloatValue() != m_Settings.m_ShiftTime)
        m_pTime->SetFloatValue(m_Settings.m_ShiftTime, true);   // a loaded time: the samples follow
}

int CTraceTimeshift::OnNumericEditChanged(int id)
{
    if (id == kSamplesEditId) {
        // The other box is set with false so that it does not report a change back. With an
        // interval of 0.1 ms, 25 samples become 2.5 ms; a typed 2.46 ms shows as 25 samples, but
        // 2.46 is what gets stored.
        m_pTime->SetFloatValue(float(m_pSamples->GetIntValue()) * m_Settings.m_SampleInterval, false);
    } else if (id == kTimeEditId) {
        m_pSamples->SetIntValue(numerics::RoundFloatToInt(m_pTime->GetFloatValue() / m_Settings.m_SampleInterval), false);
    }
    // Right for both boxes, since a sample edit has already rewritten the time; stored before the
    // preview is refreshed.
    m_Settings.m_ShiftTime = m_pTime->GetFloatValue();
    UpdatePreview();
    return 0;
}
