/*
 * Lets the user design an FIR filter from two cut-offs, an order and a window, preview it, and
 * list its coefficients and gain. The handlers first call UpdateData(true), which runs
 * DoDataExchange, and stop if it fails. Crossed cut-offs get through that exchange, so m_pBand
 * acts as a second gate: previews are held back while IsCrossed is true, and the listings and
 * accept stop when CheckInUse fails. The upper bound for both cut-offs is m_Nyquist, which
 * OnInitDialog derives from the document before it fills the boxes.
 */
#include "filters/DigitalFIR.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/LinkedLimits.h"
#include "platform/Host.h"

namespace {

// Ties a radio group to an integer holding the index of the checked button. On save, a group with
// nothing checked leaves value alone; on load, a value outside 0 to N-1 leaves the buttons alone.
// N comes from the array, so 2 is accepted for the three windows but ignored for the two band
// buttons.
template <std::size_t N> void FirExchangeRadio(CDataExchange* pDX, const std::array<QRadioButton*, N>& group, int& value)
{
    if (pDX->m_bSaveAndValidate) {
        for (std::size_t i = 0; i < N; ++i)
            if (group[i]->isChecked()) value = int(i);
    } else if (value >= 0 && std::size_t(value) < N) {
        group[std::size_t(value)]->setChecked(true);
    }
}

}  // namespace

CDigitalFIR::CDigitalFIR(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("FIR Filter"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Design"), this);
    auto* grid = new QGridLayout(group);
    // Positions in these two arrays are the numbers kept in m_BandStop and m_Window, so band stop
    // is 1 and Kaiser is 2. Reordering the buttons would change what existing settings mean.
    m_Band = {new QRadioButton(QStringLiteral("Band pass"), group), new QRadioButton(QStringLiteral("Band stop"), group)};
    m_Window = {new QRadioButton(QStringLiteral("Blackman"), group), new QRadioButton(QStringLiteral("Hann"), group),
                new QRadioButton(QStringLiteral("Kaiser"), group)};
    // All five radio buttons have the same parent, and Qt would treat them as one exclusive set.
    // Separate groups let a band type and a window be checked at the same time.
    auto* bandGroup = new QButtonGroup(this);
    for (QRadioButton* b : m_Band) bandGroup->addButton(b);
    auto* windowGroup = new QButtonGroup(this);
    for (QRadioButton* b : m_Window) windowGroup->addButton(b);
    m_pLower = new CEditEnter(group);
    m_pUpper = new CEditEnter(group);
    m_pOrder = new CEditEnter(group);
    m_pAlpha = new CEditEnter(group);
    m_pIncrement = new CEditEnter(group);
    m_pNyquist = new CEditEnter(group);
    m_pNyquist->setReadOnly(true);
    m_pCoeffs = new QPushButton(QStringLiteral("Coeffs"), group);
    m_pGain = new QPushButton(QStringLiteral("Gain"), group);
    grid->addWidget(m_Band[0], 0, 0);
    grid->addWidget(m_Band[1], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lower cutoff (Hz)"), group), 1, 0);
    grid->addWidget(m_pLower, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Upper cutoff (Hz)"), group), 2, 0);
    grid->addWidget(m_pUpper, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nyquist limit (Hz)"), group), 3, 0);
    grid->addWidget(m_pNyquist, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Order"), group), 4, 0);
    grid->addWidget(m_pOrder, 4, 1);
    grid->addWidget(m_Window[0], 5, 0);
    grid->addWidget(m_Window[1], 5, 1);
    grid->addWidget(m_Window[2], 6, 0);
    grid->addWidget(new QLabel(QStringLiteral("alpha (0=rect, 5.44=Hamming)"), group), 7, 0);
    grid->addWidget(m_pAlpha, 7, 1);
    grid->addWidget(m_pCoeffs, 8, 0);
    grid->addWidget(m_pGain, 8, 1);
    grid->addWidget(new QLabel(QStringLiteral("Increment (Hz)"), group), 9, 0);
    grid->addWidget(m_pIncrement, 9, 1);
    layout->addWidget(group);
    m_pBand =
        new CLinkedLimits(m_pLower, QStringLiteral("Lower cutoff (Hz)"), m_pUpper, QStringLiteral("Upper cutoff (Hz)"),
                          QStringLiteral("Lower cutoff frequency should be below upper cutoff frequency."), this);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
    connect(m_pOrder, &CEditEnter::KillFocus, this, &CDigitalFIR::OnOrderKillFocus);
    connect(m_pLower, &CEditEnter::KillFocus, this, &CDigitalFIR::OnLowerKillFocus);
    connect(m_pUpper, &CEditEnter::KillFocus, this, &CDigitalFIR::OnUpperKillFocus);
    connect(m_pAlpha, &CEditEnter::KillFocus, this, &CDigitalFIR::OnChanged);
    for (QRadioButton* b : m_Band) connect(b, &QRadioButton::clicked, this, &CDigitalFIR::OnChanged);
    for (QRadioButton* b : m_Window) connect(b, &QRadioButton::clicked, this, &CDigitalFIR::OnChanged);
    connect(m_pCoeffs, &QPushButton::clicked, this, &CDigitalFIR::OnBnClickedCoeffs);
    connect(m_pGain, &QPushButton::clicked, this, &CDigitalFIR::OnBnClickedGain);
}

bool CDigitalFIR::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_Band[0]->setToolTip(QStringLiteral("Remove frequencies outside upper and lower cut-off window."));
    m_Band[1]->setToolTip(QStringLiteral("Remove frequencies within upper and lower cut-off window."));
    m_pLower->setToolTip(QStringLiteral("Enter lower cut-off frequency."));
    m_pUpper->setToolTip(QStringLiteral("Enter upper cut-off frequency."));
    m_pOrder->setToolTip(QStringLiteral("Enter filter order (number of coefficients)."));
    m_Window[0]->setToolTip(QStringLiteral("Use Blackman window type."));
    m_Window[1]->setToolTip(QStringLiteral("Use Hann window type."));
    m_Window[2]->setToolTip(QStringLiteral("Use Kaiser window type."));
    m_pAlpha->setToolTip(QStringLiteral("Enter alpha parameter for Kaiser window."));
    m_pCoeffs->setToolTip(QStringLiteral("List values of coefficients of specified filter."));
    // The sample interval is in milliseconds, so half the sample rate in Hz is 500 divided by it:
    // 0.1 ms gives 5000 Hz. This must precede UpdateData, which shows the limit. Without a
    // document m_Nyquist keeps the value it had.
    if (GetDoc()) m_Nyquist = float(500.0 / GetDoc()->GetSampleInterval());
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CDigitalFIR::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pAlpha, m_Settings.m_Alpha);
    // Copies of the old cut-offs have to be taken before the DDX_Text calls overwrite them on
    // save, because m_pBand->Exchange receives both the old and the new pair.
    const float lower = m_Settings.m_LowerCutOff, upper = m_Settings.m_UpperCutOff;
    DDX_Text(pDX, m_pLower, m_Settings.m_LowerCutOff);
    DDV_MinMaxFloat(pDX, m_pLower, m_Settings.m_LowerCutOff, 0.0f, m_Nyquist);
    DDX_Text(pDX, m_pOrder, m_Settings.m_Order);
    DDV_MinMaxInt(pDX, m_pOrder, m_Settings.m_Order, 0, CDigitalFIRSettings::kMaxOrder);
    DDX_Text(pDX, m_pUpper, m_Settings.m_UpperCutOff);
    DDV_MinMaxFloat(pDX, m_pUpper, m_Settings.m_UpperCutOff, 0.0f, m_Nyquist);
    // Crossed cut-offs are kept in their boxes and refused when the dialog is accepted.
    m_pBand->Exchange(pDX, m_Settings.m_LowerCutOff, m_Settings.m_UpperCutOff, lower, upper,
                      m_Settings.m_LowerCutOff < m_Settings.m_UpperCutOff);
    FirExchangeRadio(pDX, m_Band, m_Settings.m_BandStop);
    FirExchangeRadio(pDX, m_Window, m_Settings.m_Window);
    DDX_Text(pDX, m_pIncrement, m_Settings.m_ListIncrement);
    // An increment below 1 fails the exchange, so the listing handlers return before using it.
    DDV_MinMaxInt(pDX, m_pIncrement, m_Settings.m_ListIncrement, 1, 1000000000);
    DDX_Text(pDX, m_pNyquist, m_Nyquist);
}

void CDigitalFIR::OnOrderKillFocus()
{
    // Taken before the exchange, which overwrites m_Order. With 64 stored and 65 typed, UpdateData
    // stores 65, the remainder is 1, and 64 goes back into both the setting and the box. The
    // preview below then runs with 64.
    const int old = m_Settings.m_Order;
    if (!UpdateData(true)) return;
    if (m_Settings.m_Order % 2 != 0) {
        Host().MessageBox("Filter order must be an even number. Resetting.", MB_ICONEXCLAMATION);
        m_Settings.m_Order = old;
        m_pOrder->setText(QString::number(old));   // the other boxes keep what was typed
    }
    if (!m_pBand->IsCrossed()) UpdatePreview();
}

// With a band of 10 to 100 Hz, typing 200 as the lower cut-off gives a crossed pair and no
// preview. Typing 400 as the upper one then uncrosses it, and that box's handler updates the
// preview.
void CDigitalFIR::OnLowerKillFocus()
{
    // A lower cut-off at or above the upper one stays as typed (the upper one may be typed next).
    if (UpdateData(true) && !m_pBand->IsCrossed()) UpdatePreview();
}

void CDigitalFIR::OnUpperKillFocus()
{
    // The exchange reads both boxes whichever one lost the focus, so the same steps serve here.
    OnLowerKillFocus();
}

void CDigitalFIR::OnChanged()
{
    // While the cut-offs are crossed, a new window, band type or alpha still reaches m_Settings;
    // it shows in the preview once they are in order again.
    if (UpdateData(true) && !m_pBand->IsCrossed()) UpdatePreview();
}

void CDigitalFIR::accept()
{
    // Checking the pair first means the transition warning is worked out from cut-offs that are in
    // order.
    if (!UpdateData(true) || !m_pBand->CheckInUse()) return;
    if (GetDoc()) {
        // The warning needs a sample rate, so it is skipped without a document. An empty text
        // means there is nothing to ask; otherwise any answer but OK returns before the base class
        // accepts, and the dialog stays open with its values.
        const std::string warning =
            FirTransitionWarning(1000.0 / GetDoc()->GetSampleInterval(), m_Settings.m_LowerCutOff,
                                 m_Settings.m_UpperCutOff, m_Settings.m_Order);
        if (!warning.empty() && Host().MessageBox(warning, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    }
    CTransformTraceDlg::accept();
}

// Gives the sample rate in Hz, for example 2000 for an interval of 0.5 ms. Without a document it
// tells the user and returns 0.0, which the listing handlers take as the sign to show no report.
double CDigitalFIR::SampleRateForListing()
{
    if (!GetDoc()) {
        Host().MessageBox("No active view or document: need a sample rate.", MB_OK);
        return 0.0;
    }
    return 1000.0 / GetDoc()->GetSampleInterval();
}

void CDigitalFIR::OnBnClickedCoeffs()
{
    // The boxes are read again here so that the listing matches what they now show.
    if (!UpdateData(true) || !m_pBand->CheckInUse()) return;
    if (const double fs = SampleRateForListing(); fs > 0.0) Host().ShowReport("Coefficients", m_Settings.CoefficientListing(fs));
}

void CDigitalFIR::OnBnClickedGain()
{
    // The increment box has no focus handler connected in the constructor, so this exchange is
    // what picks up a step typed just before the click.
    if (!UpdateData(true) || !m_pBand->CheckInUse()) return;
    if (const double fs = SampleRateForListing(); fs > 0.0) Host().ShowReport("Gain", m_Settings.GainListing(fs));
}
