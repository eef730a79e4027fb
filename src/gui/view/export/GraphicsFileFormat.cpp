/*
 * Builds a dialog for the width, resolution and format of a vector graphic and moves the values
 * between its controls and m_Settings. DoDataExchange does the moving in both directions:
 * OnInitDialog fills the controls through it, and each width edit runs it twice when left, once to
 * read and once to show the recalculated pair. The settings object works out the matching width,
 * so the dialog holds no conversion of its own.
 */
#include "view/export/GraphicsFileFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CGraphicsFileFormat::CGraphicsFileFormat(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Hi-Def Graphics Format"));
    m_pInches = new CEditEnter(this);
    m_pMm = new CEditEnter(this);
    m_pResolution = new QComboBox(this);
    // The entries follow the order of kResolutions, because the settings keep the chosen position
    // in this list and not the dpi number.
    for (int dpi : CGraphicsFileFormatSettings::kResolutions) m_pResolution->addItem(QString::number(dpi));
    auto* group = new QGroupBox(tr("Format"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The place in m_pFormat is the value kept in m_Format: 0 for EPS, 1 for SVG.
    m_pFormat[0] = new QRadioButton(tr("EPS"), group);
    m_pFormat[1] = new QRadioButton(tr("SVG"), group);
    groupLayout->addWidget(m_pFormat[0]);
    groupLayout->addWidget(m_pFormat[1]);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Target width"), this), 0, 0);
    grid->addWidget(m_pInches, 0, 1);
    grid->addWidget(new QLabel(tr("inches"), this), 0, 2);
    grid->addWidget(m_pMm, 1, 1);
    grid->addWidget(new QLabel(tr("mm"), this), 1, 2);
    grid->addWidget(new QLabel(tr("Target resolution (dpi)"), this), 2, 0);
    grid->addWidget(m_pResolution, 2, 1, 1, 2);
    grid->addWidget(group, 3, 0, 1, 3);
    grid->addWidget(box, 4, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // editingFinished comes on Enter as well as on loss of focus, so either one brings the other
    // width up to date.
    connect(m_pInches, &QLineEdit::editingFinished, this, &CGraphicsFileFormat::OnInchesLeft);
    connect(m_pMm, &QLineEdit::editingFinished, this, &CGraphicsFileFormat::OnMmLeft);

    AddToolTip(m_pInches, tr("Width in inches of target graphic"));
    AddToolTip(m_pMm, tr("Width in mm of target graphic"));
    AddToolTip(m_pResolution, tr("Select resolution of target graphic device"));
    AddToolTip(m_pFormat[0], tr("EPS: Encapsulated Post-Script format"));
    AddToolTip(m_pFormat[1], tr("SVG: Scalable Vector Graphics format"));
}

bool CGraphicsFileFormat::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // The controls are empty until this first exchange copies m_Settings into them, so a caller's
    // changes to m_Settings must be made before the dialog is run.
    UpdateData(false);
    return true;
}

void CGraphicsFileFormat::DoDataExchange(CDataExchange* pDX)
{
    // The exchange works on double copies of the float members; the copies go back into m_Settings
    // only in the saving direction. Both widths must lie between kMinWidth and kMaxWidth.
    double inches = m_Settings.m_WidthInches, mm = m_Settings.m_WidthMm;
    DDX_DoubleSig(pDX, m_pInches, inches, 6);
    DDV_MinMaxFloat(pDX, m_pInches, float(inches), CGraphicsFileFormatSettings::kMinWidth, CGraphicsFileFormatSettings::kMaxWidth);
    DDX_DoubleSig(pDX, m_pMm, mm, 6);
    DDV_MinMaxFloat(pDX, m_pMm, float(mm), CGraphicsFileFormatSettings::kMinWidth, CGraphicsFileFormatSettings::kMaxWidth);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_WidthInches = float(inches);
        m_Settings.m_WidthMm = float(mm);
        m_Settings.m_ResolutionIndex = m_pResolution->currentIndex();
    } else {
        m_pResolution->setCurrentIndex(m_Settings.m_ResolutionIndex);
    }
    // This stands outside the branch because the helper gets pDX and deals with both directions
    // itself.
    DDX_RadioIndex(pDX, m_pFormat, 2, m_Settings.m_Format);
}

// Leaving one width edit sets the other from it; both then show the pair.
void CGraphicsFileFormat::OnInchesLeft()
{
    // When the input is refused, the handler stops here and leaves both edits as typed, so the
    // user can correct them.
    if (!UpdateData(true)) return;
    // Passing the member to its own setter is not redundant: the read has stored the new inches
    // beside the old millimetres, and the setter brings the pair together again.
    m_Settings.SetWidthInches(m_Settings.m_WidthInches);
    UpdateData(false);
}

void CGraphicsFileFormat::OnMmLeft()
{
    if (!UpdateData(true)) return;
    // The read also took in the inches edit, which still shows the old width; calling SetWidthMm
    // makes the millimetres just typed the ones that count.
    m_Settings.SetWidthMm(m_Settings.m_WidthMm);
    UpdateData(false);
}
