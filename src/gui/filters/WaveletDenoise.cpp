/*
 * Builds the dialog for a wavelet threshold filter and keeps its controls and m_Settings in step.
 * DoDataExchange carries the values in both directions, and the constructor hands the same
 * settings object to the base dialog. A click or a finished edit first runs UpdateData(true) and
 * asks for a new preview only when that reports success. Radio buttons and list entries are stored
 * by position, so the order in which the constructor creates them is part of the meaning of the
 * saved settings.
 */
#include "filters/WaveletDenoise.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "frequency/WaveletTransform.h"

// m_Settings belongs to this class and is not yet constructed while the base constructor runs, so
// the base can only keep hold of it there, not read values from it.
CWaveletDenoise::CWaveletDenoise(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("De-Noise with DWT"));
    auto* layout = new QVBoxLayout(this);
    auto* waveletRow = new QHBoxLayout;
    waveletRow->addWidget(new QLabel(QStringLiteral("Wavelet type"), this));
    m_pWavelet = new QComboBox(this);
    // Adding the types in order from 0 makes the list index equal to the wavelet type, which
    // DoDataExchange relies on when it stores currentIndex().
    for (int type = 0; type < kWaveletTypes; ++type)
        m_pWavelet->addItem(QString::fromStdString(CWaveletDenoiseSettings::GetWaveletName(type)));
    waveletRow->addWidget(m_pWavelet, 1);
    layout->addLayout(waveletRow);

    auto* methods = new QGroupBox(QStringLiteral("Threshold method"), this);
    auto* methodRow = new QHBoxLayout(methods);
    // The position is the stored m_ThresholdMethod: choosing "soft" saves 1. Reordering these
    // names would change what existing settings select.
    const char* const methodNames[3] = {"hard", "soft", "SCAD"};
    for (int i = 0; i < 3; ++i) {
        m_pMethod[i] = new QRadioButton(QString::fromLatin1(methodNames[i]), methods);
        methodRow->addWidget(m_pMethod[i]);
        connect(m_pMethod[i], &QRadioButton::clicked, this, &CWaveletDenoise::OnChanged);
    }
    layout->addWidget(methods);

    auto* origins = new QGroupBox(QStringLiteral("Threshold origin"), this);
    auto* grid = new QGridLayout(origins);
    m_pOrigin[0] = new QRadioButton(QStringLiteral("quantile"), origins);
    m_pOrigin[1] = new QRadioButton(QStringLiteral("universal"), origins);
    m_pOrigin[2] = new QRadioButton(QStringLiteral("universal (internal noise s.d. estimate)"), origins);
    m_pQuantile = new CEditEnter(origins);
    m_pSigma = new CEditEnter(origins);
    grid->addWidget(m_pOrigin[0], 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("keep percent (1-99)"), origins), 0, 1);
    grid->addWidget(m_pQuantile, 0, 2);
    grid->addWidget(m_pOrigin[1], 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("external noise s.d. estimate"), origins), 1, 1);
    grid->addWidget(m_pSigma, 1, 2);
    grid->addWidget(m_pOrigin[2], 2, 0, 1, 3);
    layout->addWidget(origins);
    // The origin buttons need their own slot because the origin also decides which of the two
    // edits can be used.
    for (QRadioButton* r : m_pOrigin) connect(r, &QRadioButton::clicked, this, &CWaveletDenoise::OnOriginClicked);
    auto* methodGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pMethod) methodGroup->addButton(r);
    auto* originGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pOrigin) originGroup->addButton(r);
    connect(m_pQuantile, &CEditEnter::KillFocus, this, &CWaveletDenoise::OnChanged);
    connect(m_pSigma, &CEditEnter::KillFocus, this, &CWaveletDenoise::OnChanged);
    // activated, like clicked on the buttons, fires for user actions only, so filling the controls
    // from the settings does not start a preview.
    connect(m_pWavelet, qOverload<int>(&QComboBox::activated), this, &CWaveletDenoise::OnChanged);

    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CWaveletDenoise::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_pMethod[1]->setToolTip(QStringLiteral("Apply a 'shrink or kill' threshold algorithm."));
    m_pMethod[0]->setToolTip(QStringLiteral("Apply a 'keep or kill' threshold algorithm."));
    m_pMethod[2]->setToolTip(QStringLiteral("Apply a 'keep, shrink or kill' threshold algorithm."));
    m_pWavelet->setToolTip(QStringLiteral("Select the desired wavelet type from the drop-down list."));
    m_pOrigin[0]->setToolTip(QStringLiteral("Set the threshold to a user-specified percent largest absolute coefficient."));
    m_pQuantile->setToolTip(QStringLiteral("Enter the percent cut-off for the quantile threshold."));
    m_pOrigin[1]->setToolTip(QStringLiteral("Set the threshold using an external noise estimate."));
    m_pSigma->setToolTip(QStringLiteral("Enter the estimate for signal noise."));
    m_pOrigin[2]->setToolTip(QStringLiteral("Set the threshold using a noise estimate generated from the data themselves."));
    UpdateData(false);
    LoadPendingConfig();
    // Comes last so that the enabled edits match the origin as it stands once the pending
    // configuration has been handled.
    EnableControls();
    return true;
}

void CWaveletDenoise::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pQuantile, m_Settings.m_Quantile);
    DDV_MinMaxInt(pDX, m_pQuantile, m_Settings.m_Quantile, 1, 99);
    DDX_Text(pDX, m_pSigma, m_Settings.m_NoiseSigma);
    DDV_MinMaxFloat(pDX, m_pSigma, m_Settings.m_NoiseSigma, 0.0f, 999999995904.0f);
    if (pDX->m_bSaveAndValidate) {
        // One loop serves both sets because each has three buttons. If no button of a set is
        // checked, the setting keeps its former value.
        for (int i = 0; i < 3; ++i) {
            if (m_pMethod[i]->isChecked()) m_Settings.m_ThresholdMethod = i;
            if (m_pOrigin[i]->isChecked()) m_Settings.m_ThresholdOrigin = i;
        }
        m_Settings.m_WaveletType = m_pWavelet->currentIndex();
    } else {
        // A stored number outside 0 to 2 would index past the button array, so it leaves the
        // buttons as they are.
        if (m_Settings.m_ThresholdMethod >= 0 && m_Settings.m_ThresholdMethod < 3)
            m_pMethod[m_Settings.m_ThresholdMethod]->setChecked(true);
        if (m_Settings.m_ThresholdOrigin >= 0 && m_Settings.m_ThresholdOrigin < 3)
            m_pOrigin[m_Settings.m_ThresholdOrigin]->setChecked(true);
        m_pWavelet->setCurrentIndex(m_Settings.m_WaveletType);
        EnableControls();
    }
}

// Reads the origin from m_Settings, not from the buttons, so a click must go through
// UpdateData(true) first. With the internal noise estimate chosen, both edits are disabled.
void CWaveletDenoise::EnableControls()
{
    m_pQuantile->setEnabled(m_Settings.m_ThresholdOrigin == CWaveletDenoiseSettings::kQuantile);
    m_pSigma->setEnabled(m_Settings.m_ThresholdOrigin == CWaveletDenoiseSettings::kUniversal);
}

void CWaveletDenoise::OnOriginClicked()
{
    if (!UpdateData(true)) return;
    EnableControls();
    UpdatePreview();
}

void CWaveletDenoise::OnChanged()
{
    if (UpdateData(true)) UpdatePreview();
}

// Takes the text from the list itself, so it follows the current selection even before
// m_WaveletType has been updated.
std::string CWaveletDenoise::GetWaveletName() const { return m_pWavelet->currentText().toStdString(); }
