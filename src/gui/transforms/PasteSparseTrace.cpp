/*
 * Gathers the choices for pasting sparse points into a trace: target, label row, replace or add,
 * and the way gaps are filled. The caller supplies the clipboard text and the sample interval in
 * m_Settings before the dialog is initialised, since nothing here reads them from elsewhere. The
 * method number is shared by the name and tip tables, the radio array, the settings and the
 * interpolation window, so all must keep the same order. Method 0 leaves gaps and switches off
 * extrapolation and Show.
 */
#include "transforms/PasteSparseTrace.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"
#include "transforms/InterpolateGen.h"

// The index is the stored method number: 0 is the gap, and 1 to 6 match the one-based methods that
// CInterpolateGen::ChooseMethod takes. Reordering entries would change the meaning of the
// settings.
const char* const CPasteSparseTrace::kMethodNames[7] = {
    "Inactive gap", "Linear", "Cubic spline", "Catmull-Rom spline", "Modified Akima spline",
    "Bezier (3rd order) spline", "PCHIP spline"};
const char* const CPasteSparseTrace::kMethodTips[7] = {
    "Mark gaps between data as inactive",
    "Fill gaps between data by linear interpolation",
    "Fill gaps between data using cubic spline interpolation",
    "Fill gaps between data using Catmull-Rom spline interpolation",
    "Fill gaps between data using modified Akima spline interpolation",
    "Fill gaps between data using 3rd order Bezier spline interpolation",
    "Fill gaps between data using piecewise cubic hermite interpolating polynomial (PCHIP) spline interpolation"};

CPasteSparseTrace::CPasteSparseTrace(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Paste Sparse Trace"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Target trace"), this));
    m_pTarget = new CTraceEdit(this);
    m_pTarget->SetDlgCtrlID(1420);
    row->addWidget(m_pTarget);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Data:"), this));
    layout->addWidget(new QLabel(QStringLiteral("1st column = time, 2nd = data"), this));
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    layout->addWidget(m_pText);
    m_pUseLabel = new QCheckBox(QStringLiteral("Row above data contains trace label"), this);
    layout->addWidget(m_pUseLabel);
    auto* modeGroup = new QGroupBox(this);
    auto* modes = new QHBoxLayout(modeGroup);
    m_pReplace = new QRadioButton(QStringLiteral("Replace trace"), modeGroup);
    m_pAdd = new QRadioButton(QStringLiteral("Add trace"), modeGroup);
    modes->addWidget(m_pReplace);
    modes->addWidget(m_pAdd);
    layout->addWidget(modeGroup);
    // Qt makes radio buttons exclusive among those with the same parent, so the separate group
    // boxes keep the fill method independent of replace or add.
    auto* methodGroup = new QGroupBox(this);
    auto* methods = new QVBoxLayout(methodGroup);
    for (int i = 0; i < 7; ++i) {
        m_pMethods[std::size_t(i)] = new QRadioButton(QString::fromLatin1(kMethodNames[i]), methodGroup);
        methods->addWidget(m_pMethods[std::size_t(i)]);
        connect(m_pMethods[std::size_t(i)], &QRadioButton::clicked, this, &CPasteSparseTrace::OnMethodClicked);
    }
    // Catmull-Rom and the modified Akima are not offered.
    for (int i : {3, 4}) {
        // The hidden radios stay in the array so that the later methods keep their numbers;
        // without them Bezier would move from 5 to 3.
        m_pMethods[std::size_t(i)]->setVisible(false);
        m_pMethods[std::size_t(i)]->setEnabled(false);
    }
    m_pExtrapolate = new QCheckBox(QStringLiteral("Extrapolate OoR"), methodGroup);
    methods->addWidget(m_pExtrapolate);
    m_pShow = new QPushButton(QStringLiteral("Show"), methodGroup);
    methods->addWidget(m_pShow);
    connect(m_pShow, &QPushButton::clicked, this, &CPasteSparseTrace::OnBnClickedShow);
    layout->addWidget(methodGroup);
    CreateTransformControls(layout, false);
    // One paste of the points in hand: no batch and no settings files.
    for (QWidget* w : {static_cast<QWidget*>(m_pBatchCheck), static_cast<QWidget*>(m_pSaveButton),
                       static_cast<QWidget*>(m_pLoadButton)})
        if (w) {
            w->setVisible(false);
            w->setEnabled(false);
        }
}

bool CPasteSparseTrace::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pTarget, QStringLiteral("Enter ID of trace on which to operate."));
    AddToolTip(m_pText, QStringLiteral("Current clipboard data: optional initial text line trace title followed by "
                                       "numeric data to paste as trace"));
    AddToolTip(m_pUseLabel, QStringLiteral("Use first line of clipboard text is trace label"));
    for (int i = 0; i < 7; ++i) AddToolTip(m_pMethods[std::size_t(i)], QString::fromLatin1(kMethodTips[i]));
    AddToolTip(m_pExtrapolate, QStringLiteral("Extrapolate data outside source range using within-range terminal slopes"));
    AddToolTip(m_pShow, QStringLiteral("Show the data after interpolation"));
    m_Settings.m_HighestTrace = GetDoc() ? GetDoc()->GetNumTraces() - 1 : 0;
    // Trace numbers are zero-based and the last trace is preselected: with 4 traces, both the
    // highest and the target become 3. This overwrites a target set by the caller.
    m_Settings.m_TargetTrace = m_Settings.m_HighestTrace;
    // Init must precede UpdateData(false), whose load branch compares the control's trace with the
    // target.
    m_pTarget->Init(m_Settings.m_TargetTrace, m_Settings.m_HighestTrace, false, QStringLiteral("target"));
    UpdateData(false);
    return true;
}

void CPasteSparseTrace::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pUseLabel, m_Settings.m_UseLabel);
    DDX_Check(pDX, m_pExtrapolate, m_Settings.m_Extrapolate);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_Mode = m_pAdd->isChecked() ? 1 : 0;
        // At most one radio is checked, so the loop finds a single method; if none is checked,
        // m_Method keeps its earlier value.
        for (int i = 0; i < 7; ++i)
            if (m_pMethods[std::size_t(i)]->isChecked()) m_Settings.m_Method = i;
        m_Settings.m_TargetTrace = m_pTarget->GetTrace();
        return;
    }
    m_pText->setPlainText(QString::fromStdString(m_Settings.m_ClipboardText));
    (m_Settings.m_Mode == 1 ? m_pAdd : m_pReplace)->setChecked(true);
    // The range test guards the array index. A stored 3 or 4 still checks its hidden radio, so the
    // next save returns the same number unless the user picks another method.
    if (m_Settings.m_Method >= 0 && m_Settings.m_Method < 7) m_pMethods[std::size_t(m_Settings.m_Method)]->setChecked(true);
    // The same two enabling lines stand in OnMethodClicked, because a load sets the radios without
    // emitting clicked; keep both places in step.
    m_pExtrapolate->setEnabled(m_Settings.m_Method != 0);
    m_pShow->setEnabled(m_Settings.m_Method != 0);
    if (m_pTarget->GetTrace() != m_Settings.m_TargetTrace) m_pTarget->SetTrace(m_Settings.m_TargetTrace, false, false);
}

void CPasteSparseTrace::OnMethodClicked()
{
    // Qt updates the radio before emitting clicked, so this save already picks up the new method.
    UpdateData(true);
    m_pExtrapolate->setEnabled(m_Settings.m_Method != 0);
    m_pShow->setEnabled(m_Settings.m_Method != 0);
}

void CPasteSparseTrace::OnBnClickedShow()
{
    // The gap method has no counterpart in the interpolation window, whose numbering starts at 1
    // for linear, so 0 must not be passed on.
    if (!UpdateData(true) || m_Settings.m_Method == 0) return;
    // The method and extrapolation are passed by reference and changed on OK, for example from 2
    // (cubic spline) to 6 (PCHIP). The reload then moves the radio to match; on Cancel the
    // controls stay as they are.
    if (CInterpolateGen::ChooseMethod(this, m_Settings.m_ClipboardText, m_Settings.m_SampleInterval,
                                      m_Settings.m_Method, m_Settings.m_Extrapolate))
        UpdateData(false);
}
