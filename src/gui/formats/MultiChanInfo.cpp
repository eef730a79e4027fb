/*
 * Extends the common details dialog with read-only recording information and the gap check box.
 * The base class works on m_Details, while m_Info keeps the complete record. Both accept() and
 * reject() settle the gap flag in m_Info before the dialog closes, and the caller reads it there
 * after DoModal.
 */
#include "formats/MultiChanInfo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "formats/FileText.h"
#include "kit/EditEnter.h"

// The base keeps just the cFileDetails part of the record, so m_Info is needed for the fields
// beyond it.
CMultiChanInfo::CMultiChanInfo(const cMultiChanInfo& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("File Information"), parent), m_Info(details)
{
    m_pCheckGaps = new QCheckBox(tr("Check for gaps on exit dialog"), this);
    m_pLoadLog = new QPlainTextEdit(this);
    m_pLoadLog->setReadOnly(true);
    m_pLoadLog->setPlainText(FromFileText(details.m_LoadLog));
    m_pCreation = new CEditEnter(this);
    m_pApplication = new CEditEnter(this);
    for (CEditEnter* e : {m_pCreation, m_pApplication}) e->setReadOnly(true);
    m_pPreScale = new QLabel(QString::fromStdString(details.GetPreScaleNote()), this);
    m_pPreScale->setWordWrap(true);
    m_pTrigger = new QLabel(QString::fromStdString(details.GetTriggerNote()), this);
    auto* logLabel = new QLabel(tr("Load log"), this);
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("Creation date, time: (d/m/y, h/m/s)"), m_pCreation},
            {tr("Creating application:"), m_pApplication}},
           {m_pTrigger, m_pPreScale, logLabel, m_pLoadLog, m_pCheckGaps});
}

void CMultiChanInfo::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;
    // Local QString copies are enough, because from here on values go only to the controls and
    // nothing is read back.
    QString creation = QString::fromStdString(m_Info.m_CreationDate);
    QString app = QString::fromStdString(m_Info.m_CreatingApplication);
    DDX_Text(pDX, m_pCreation, creation);
    DDX_Text(pDX, m_pApplication, app);
}

void CMultiChanInfo::accept()
{
    m_Info.m_CheckForGaps = m_pCheckGaps->isChecked();
    CFileDetails::accept();
}

void CMultiChanInfo::reject()
{
    // Cancel drops the gap check even if the box is ticked, so the reader doesn't act on it.
    m_Info.m_CheckForGaps = false;
    CFileDetails::reject();
}
