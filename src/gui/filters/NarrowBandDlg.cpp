/*
 * Edits a band type and a centre frequency for a single-frequency filter. Button clicks and the
 * frequency box losing focus all lead to OnChanged, which reads the controls into m_Settings
 * through DoDataExchange and then previews.
 */
#include "filters/NarrowBandDlg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

CNarrowBandDlg::CNarrowBandDlg(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Narrow-Band Filter"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Filter"), this);
    auto* grid = new QGridLayout(group);
    // The two buttons share the group box as parent, which is enough for Qt to make them exclusive
    // without a button group.
    m_pBandPass = new QRadioButton(QStringLiteral("Band pass"), group);
    m_pBandStop = new QRadioButton(QStringLiteral("Band stop"), group);
    m_pCentre = new CEditEnter(group);
    grid->addWidget(m_pBandPass, 0, 0);
    grid->addWidget(m_pBandStop, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Centre frequency (Hz)"), group), 1, 0);
    grid->addWidget(m_pCentre, 1, 1);
    layout->addWidget(group);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
    connect(m_pBandPass, &QRadioButton::clicked, this, &CNarrowBandDlg::OnChanged);
    connect(m_pBandStop, &QRadioButton::clicked, this, &CNarrowBandDlg::OnChanged);
    connect(m_pCentre, &CEditEnter::KillFocus, this, &CNarrowBandDlg::OnChanged);
}

bool CNarrowBandDlg::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_pBandPass->setToolTip(QStringLiteral("Remove all frequencies except the centre frequency."));
    m_pBandStop->setToolTip(QStringLiteral("Remove centre frequency."));
    m_pCentre->setToolTip(QStringLiteral("Enter the centre frequency for band-pass or band-stop filter."));
    // Shows the current settings first; a pending configuration is loaded over them afterwards.
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CNarrowBandDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pCentre, m_Settings.m_CentreFrequency);
    // Band stop is stored as 1 and band pass as 0. When loading, any nonzero type selects band
    // stop.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_BandType = m_pBandStop->isChecked() ? 1 : 0;
    else
        (m_Settings.m_BandType ? m_pBandStop : m_pBandPass)->setChecked(true);
}

void CNarrowBandDlg::OnChanged()
{
    // A failed exchange leaves the preview alone.
    if (UpdateData(true)) UpdatePreview();
}
