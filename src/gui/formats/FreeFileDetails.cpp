#include "formats/FreeFileDetails.h"

#include <algorithm>
#include <cmath>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

#include "formats/FileText.h"

#include "formats/AxographDoc.h"

CFreeFileDetails::CFreeFileDetails(const cFreeFileDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("File Information"), parent), m_Text(FromFileText(details.m_Text))
{
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setMinimumSize(kMinTextWidth, 220);
    LayOut({}, {m_pText}, false, false);
}

void CFreeFileDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;   // read-only
    m_pText->setPlainText(m_Text);
    FitTextWidth();
}

void CFreeFileDetails::FitTextWidth()
{
    // The information stands in tab-separated columns: a wrapped line would mix them up, so the box
    // is made as wide as the longest line (the window stays within the screen; a line longer than
    // that scrolls sideways).
    QTextDocument probe;
    probe.setDefaultFont(m_pText->font());
    QTextOption option = probe.defaultTextOption();
    option.setTabStopDistance(m_pText->tabStopDistance());
    option.setWrapMode(QTextOption::NoWrap);
    probe.setDefaultTextOption(option);
    probe.setDocumentMargin(m_pText->document()->documentMargin());
    probe.setPlainText(m_Text);
    const int text = int(std::ceil(probe.idealWidth()));
    const int frame = 2 * m_pText->frameWidth() + m_pText->verticalScrollBar()->sizeHint().width() + 4;
    m_pText->setMinimumWidth(std::clamp(text + frame, kMinTextWidth, kMaxTextWidth));
}
