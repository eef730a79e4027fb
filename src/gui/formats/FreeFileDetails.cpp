#include "formats/FreeFileDetails.h"

#include <QPlainTextEdit>

#include "formats/FileText.h"

#include "formats/AxographDoc.h"

CFreeFileDetails::CFreeFileDetails(const cFreeFileDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("File Information"), parent), m_Text(FromFileText(details.m_Text))
{
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setMinimumSize(440, 220);
    LayOut({}, {m_pText}, false, false);
}

void CFreeFileDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;   // read-only
    m_pText->setPlainText(m_Text);
}
