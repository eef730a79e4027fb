/*
 * Shows the details of one signal file in read-only boxes, adding three counts and a creation text
 * to what CFileDetails provides. Values pass from the details structure into members in the
 * constructor, and from there to the boxes in DoDataExchange; nothing is read back.
 */
#include "formats/CEDinfo.h"

#include <QLabel>
#include <QPushButton>

#include "formats/FileText.h"
#include "kit/EditEnter.h"
#include "formats/CEDDoc.h"

CCEDinfo::CCEDinfo(const cCEDinfo& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("CED Signal File Information"), parent),
      m_NumSections(details.m_NumSections),
      m_NumDSVars(details.m_NumDSVars),
      m_NumFileVars(details.m_NumFileVars),
      m_CreationText(FromFileText(details.m_CreationText).trimmed())
{
    // The boxes must exist before LayOut, which receives their pointers.
    m_pSections = new CEditEnter(this);
    m_pDSVars = new CEditEnter(this);
    m_pFileVars = new CEditEnter(this);
    m_pCreation = new CEditEnter(this);
    for (CEditEnter* e : {m_pSections, m_pDSVars, m_pFileVars, m_pCreation}) e->setReadOnly(true);
    // The rows mix boxes of this class with those of the base. The creation text comes last under
    // an empty label.
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("number data sections"), m_pSections},
            {tr("number file variables"), m_pFileVars},
            {tr("number data section variables"), m_pDSVars},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Total duration (ms)"), m_pDuration},
            {QString(), m_pCreation}});
}

bool CCEDinfo::OnInitDialog()
{
    // The base runs first; the tips that follow cover its path box and buttons as well as the
    // boxes added here.
    CFileDetails::OnInitDialog();
    AddToolTip(m_pPath, tr("Shows the filename."));
    AddToolTip(m_pFileVars, tr("Show number of file variables."));
    AddToolTip(m_pDSVars, tr("Show number of data section variables."));
    AddToolTip(m_pSections, tr("Show number of data sections in file."));
    AddToolTip(m_pOK, tr("Accept dialog entries and return."));
    AddToolTip(m_pCancel, tr("Abandon dialog entries and return."));
    return true;
}

void CCEDinfo::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    // When saving, only the base's exchange runs, so the members here keep the values given at
    // construction.
    if (pDX->m_bSaveAndValidate) return;   // read-only
    DDX_Text(pDX, m_pSections, m_NumSections);
    DDX_Text(pDX, m_pDSVars, m_NumDSVars);
    DDX_Text(pDX, m_pFileVars, m_NumFileVars);
    DDX_Text(pDX, m_pCreation, m_CreationText);
}
