/*
 * Shows the details of one recording in read-only boxes, adding a version, a file type and a block
 * of acquisition text to what CFileDetails provides. The constructor takes the values from the
 * details structure and lays out its own boxes among those of the base; DoDataExchange later fills
 * them, in the display direction only.
 */
#include "formats/AxonDetails.h"

#include <QPlainTextEdit>

#include "formats/FileText.h"

#include "kit/EditEnter.h"
#include "formats/AxonDoc.h"

CAxonDetails::CAxonDetails(const cAxonDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("File Information"), parent),
      m_FileVersion(details.m_FileVersion),
      m_FileType(QString::fromStdString(details.m_FileType)),
      m_AcquisitionText(FromFileText(details.m_AcquisitionText))
{
    m_pVersion = new CEditEnter(this);
    m_pType = new CEditEnter(this);
    for (CEditEnter* e : {m_pVersion, m_pType}) e->setReadOnly(true);
    m_pAcquisition = new QPlainTextEdit(this);
    m_pAcquisition->setReadOnly(true);
    m_pAcquisition->setMinimumHeight(80);
    // Rows appear in the order listed, and the acquisition text goes in the separate second list
    // because it has no label.
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("File version"), m_pVersion},
            {tr("File Type"), m_pType}},
           {m_pAcquisition});
}

bool CAxonDetails::OnInitDialog()
{
    CFileDetails::OnInitDialog();
    AddToolTip(m_pVersion, tr("Format version number of file being loaded."));
    AddToolTip(m_pType, tr("Gap free or episodic recording"));
    return true;
}

void CAxonDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;   // read-only
    DDX_Text(pDX, m_pVersion, m_FileVersion);
    DDX_Text(pDX, m_pType, m_FileType);
    // The multi-line box is filled directly, not through DDX_Text as the single-line boxes are.
    m_pAcquisition->setPlainText(m_AcquisitionText);
}
