/*
 * Collects the settings for turning pasted time and value rows into a regularly sampled file. The
 * sample interval drives the rest: when it changes, the smallest time step caps it and the
 * proposed number of samples is worked out again from the last time. State lives in m_Settings and
 * moves to and from the controls through UpdateData, so handlers read the controls first, change
 * the settings, then write them back. accept repeats the interval check, because the way to OK can
 * skip it when the focus leaves the interval box.
 */
#include "transforms/FilePasteNewSparse.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/InterpolateGen.h"
#include "transforms/PasteSparseTrace.h"

// m_Data is a reference member, so the points passed in must outlive the dialog.
CFilePasteNewSparse::CFilePasteNewSparse(const SSparseNewFileData& points, QWidget* parent)
    : CExTooltipDialog(parent), m_Data(points)
{
    setWindowTitle(QStringLiteral("Paste New Sparse File"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pInterval = new CEditEnter(this);
    m_pInterval->SetDlgCtrlID(1341);
    m_pSamples = new CEditEnter(this);
    m_pSamples->SetDlgCtrlID(1082);
    grid->addWidget(new QLabel(QStringLiteral("Sample interval (ms)"), this), 0, 0);
    grid->addWidget(m_pInterval, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number samples per trace"), this), 1, 0);
    grid->addWidget(m_pSamples, 1, 1);
    layout->addLayout(grid);
    auto* methodGroup = new QGroupBox(this);
    auto* methods = new QVBoxLayout(methodGroup);
    // The loop index is the method number kept in m_Settings.m_Method, so the buttons must stay in
    // the order of kMethodNames and kMethodTips.
    for (int i = 0; i < 7; ++i) {
        m_pMethods[std::size_t(i)] = new QRadioButton(QString::fromLatin1(CPasteSparseTrace::kMethodNames[i]), methodGroup);
        methods->addWidget(m_pMethods[std::size_t(i)]);
        connect(m_pMethods[std::size_t(i)], &QRadioButton::clicked, this, &CFilePasteNewSparse::OnMethodClicked);
    }
    m_pExtrapolate = new QCheckBox(QStringLiteral("Extrapolate OoR"), methodGroup);
    methods->addWidget(m_pExtrapolate);
    m_pShow = new QPushButton(QStringLiteral("Show"), methodGroup);
    methods->addWidget(m_pShow);
    connect(m_pShow, &QPushButton::clicked, this, &CFilePasteNewSparse::OnBnClickedShow);
    layout->addWidget(methodGroup);
    m_pUseLabels = new QCheckBox(QStringLiteral("Row above data contains trace label(s)"), this);
    layout->addWidget(m_pUseLabels);
    layout->addWidget(new QLabel(QStringLiteral("File comment"), this));
    m_pComment = new QPlainTextEdit(this);
    layout->addWidget(m_pComment);
    layout->addWidget(new QLabel(QStringLiteral("Data:"), this));
    layout->addWidget(new QLabel(QStringLiteral("column 1 = time (ms), column 2+ = data"), this));
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    layout->addWidget(m_pText);
    auto* buttons = new QHBoxLayout;
    // OK and Cancel are kept as members because OnKillFocusInterval compares the newly focused
    // widget with them.
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons);
    connect(m_pOk, &QPushButton::clicked, this, &CFilePasteNewSparse::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CFilePasteNewSparse::reject);
    connect(m_pInterval, &CEditEnter::KillFocus, this, &CFilePasteNewSparse::OnKillFocusInterval);
}

bool CFilePasteNewSparse::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pUseLabels, QStringLiteral("Use row above data first line of clipboard text as trace label"));
    AddToolTip(m_pText, QStringLiteral("Current clipboard data: optional initial text line trace title followed by "
                                       "numeric data to paste as trace"));
    for (int i = 0; i < 7; ++i) AddToolTip(m_pMethods[std::size_t(i)], QString::fromLatin1(CPasteSparseTrace::kMethodTips[i]));
    AddToolTip(m_pExtrapolate, QStringLiteral("Extrapolate data outside source range using within-range terminal slopes"));
    AddToolTip(m_pShow, QStringLiteral("Show the data after interpolation"));
    m_pText->setPlainText(QString::fromStdString(m_Data.m_Text));
    // ProposedSampleCount takes the last element of m_Times, hence the test for an empty list. The
    // count is set before UpdateData(false) so that the box opens with it.
    if (!m_Data.m_Times.empty()) m_Settings.m_NumSamples = ProposedSampleCount();
    UpdateData(false);
    return true;
}

void CFilePasteNewSparse::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pInterval, m_Settings.m_SampleInterval);
    // The lower limit keeps the interval above zero, as the proposed number of samples is found by
    // dividing by it.
    DDV_MinMaxDouble(pDX, m_pInterval, m_Settings.m_SampleInterval, 1e-5, std::numeric_limits<double>::max());
    DDX_Text(pDX, m_pSamples, m_Settings.m_NumSamples);
    DDV_MinMaxInt(pDX, m_pSamples, m_Settings.m_NumSamples, kLeastSamples, std::numeric_limits<int>::max());
    DDX_Check(pDX, m_pUseLabels, m_Settings.m_UseLabels);
    DDX_Check(pDX, m_pExtrapolate, m_Settings.m_Extrapolate);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_Comment = m_pComment->toPlainText().toStdString();
        // If no button is checked, m_Method keeps its earlier value.
        for (int i = 0; i < 7; ++i)
            if (m_pMethods[std::size_t(i)]->isChecked()) m_Settings.m_Method = i;
        return;
    }
    m_pComment->setPlainText(QString::fromStdString(m_Settings.m_Comment));
    if (m_Settings.m_Method >= 0 && m_Settings.m_Method < 7) m_pMethods[std::size_t(m_Settings.m_Method)]->setChecked(true);
    // Method 0 does not interpolate, so there is nothing to extrapolate or to show;
    // OnMethodClicked applies the same rule after a click.
    m_pExtrapolate->setEnabled(m_Settings.m_Method != 0);
    m_pShow->setEnabled(m_Settings.m_Method != 0);
}

int CFilePasteNewSparse::ProposedSampleCount() const
{
    // With a last time of 100 ms and an interval of 10 ms the proposal is 100 / 10 + 1 = 11; with
    // a last time of 20 ms it would be 3 and is raised to 5. m_Times must not be empty.
    return std::max(kLeastSamples, SparseDefaultSampleCount(m_Data.m_Times.back(), m_Settings.m_SampleInterval));
}

// An interval equal to the smallest step passes. With times 0, 2 and 5 the smallest step is 2, so
// an interval of 3 brings the message and becomes 2. Only m_Settings is changed, so the caller has
// to work out the sample count again and call UpdateData(false) to show both.
bool CFilePasteNewSparse::CheckInterval(const char* firstLine)
{
    const double smallest = SparseSmallestTimeStep(m_Data.m_Times);
    if (m_Settings.m_SampleInterval <= smallest) return true;
    Host().MessageBox(std::string(firstLine) + StrFormat("\nThe largest acceptable sample interval is %lf.", smallest),
                      MB_OK);
    m_Settings.m_SampleInterval = smallest;
    return false;
}

void CFilePasteNewSparse::OnKillFocusInterval()
{
    if (!UpdateData(true)) return;
    // Towards OK or Cancel an interval too large is left to OK, which says so in its own words and
    // stays open (Cancel takes nothing); an acceptable one still sets the number of samples.
    const QWidget* next = QApplication::focusWidget();
    // The focus widget is null when no widget of the application has the focus; the normal check
    // then goes ahead.
    if (next && (next == m_pOk || next == m_pCancel) &&
        m_Settings.m_SampleInterval > SparseSmallestTimeStep(m_Data.m_Times))
        return;
    // The result is not needed: whether the interval was accepted or lowered, the count has to
    // follow it and the boxes have to be refreshed.
    CheckInterval("The sample interval must be less than the time interval between samples.");
    m_Settings.m_NumSamples = ProposedSampleCount();
    UpdateData(false);
}

void CFilePasteNewSparse::OnMethodClicked()
{
    // The checked button has to reach m_Method before the two controls can be enabled by it.
    UpdateData(true);
    m_pExtrapolate->setEnabled(m_Settings.m_Method != 0);
    m_pShow->setEnabled(m_Settings.m_Method != 0);
}

void CFilePasteNewSparse::OnBnClickedShow()
{
    if (!UpdateData(true) || m_Settings.m_Method == 0) return;
    // Method and extrapolation are passed by reference and changed only when that window is closed
    // with OK, so the controls need refreshing only then.
    if (CInterpolateGen::ChooseMethod(this, m_Data.m_Text, m_Settings.m_SampleInterval, m_Settings.m_Method,
                                      m_Settings.m_Extrapolate))
        UpdateData(false);
}

void CFilePasteNewSparse::accept()
{
    if (!UpdateData(true)) return;
    // A refused interval is replaced by the largest acceptable one and shown with its matching
    // sample count. The dialog stays open, so the user sees the new values before pressing OK
    // again.
    if (!CheckInterval("The sample interval must be less than or equal to the smallest time interval between "
                       "samples.")) {
        m_Settings.m_NumSamples = ProposedSampleCount();
        UpdateData(false);
        return;
    }
    // The test comes after the interval check so that it works on an accepted interval; if it
    // fails, the dialog stays open with the entries unchanged.
    if (!SparseTimesFitInterval(m_Data.m_Times.back(), m_Settings.m_SampleInterval)) return;
    CExTooltipDialog::accept();
}
