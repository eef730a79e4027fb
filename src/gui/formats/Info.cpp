/*
 * Adds a read-only buffer size and a mode line to the common details dialog. The mode text is set
 * once in the constructor, while the buffer size is loaded through DoDataExchange.
 */
#include "formats/Info.h"

#include <QLabel>

#include "kit/EditEnter.h"

CInfo::CInfo(const cECRInfo& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("ECR File Information"), parent), m_BufferSize(details.m_BufferSize)
{
    m_pBuffer = new CEditEnter(this);
    m_pBuffer->setReadOnly(true);
    m_pMode = new QLabel(QString::fromStdString(details.m_Mode), this);
    // The mode has an empty label, so LayOut gives it the full row width.
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("Buffer size"), m_pBuffer},
            {QString(), m_pMode}});
}

void CInfo::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;   // read-only
    DDX_Text(pDX, m_pBuffer, m_BufferSize);
}
