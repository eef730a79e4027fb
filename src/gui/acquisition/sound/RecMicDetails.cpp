/*
 * Builds the details window of a microphone recording by adding a read-only time stamp and a
 * Comment button to the rows of the WAV details. The stamp is copied from the details at
 * construction and reaches its field in the data exchange; the comment is converted from its file
 * form when the button is clicked.
 */
#include "acquisition/sound/RecMicDetails.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "formats/FileText.h"
#include "kit/EditEnter.h"
#include "kit/FileComment.h"

CRecMicDetails::CRecMicDetails(const cRecMicDetails& details, QWidget* parent)
    : CWavDetails(details, QStringLiteral("Microphone Recording"), parent),
      m_strTimeStamp(QString::fromStdString(details.m_strTimeStamp))
{
    m_pTimeStamp = new CEditEnter(this);
    m_pTimeStamp->setReadOnly(true);
    // Room for the widest stamp ("Wed Sep 30 23:59:59 2026").
    m_pTimeStamp->setMinimumWidth(
        m_pTimeStamp->fontMetrics().horizontalAdvance(QStringLiteral("Wed Sep 30 23:59:59 2026")) + 16);
    m_pCommentButton = new QPushButton(tr("Comment"), this);
    // Keeps Enter in one of the dialog's fields from pressing this button.
    m_pCommentButton->setAutoDefault(false);
    connect(m_pCommentButton, &QPushButton::clicked, this, [this] { OnBnClickedComment(); });
    LayOut({{tr("Channels: (mono or stereo)"), m_pTraces},
            {tr("Quality (8 or 16 bits per channel)"), BitsEdit()},
            {tr("Frequency (samples per second)"), RateEdit()},
            {tr("Number of samples  per channel"), m_pSamples},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Recording time-stamp"), m_pTimeStamp}},
           {m_pCommentButton});
}

bool CRecMicDetails::OnInitDialog()
{
    CWavDetails::OnInitDialog();
    AddToolTip(m_pTimeStamp, tr("Time and date of recording"));
    return true;
}

void CRecMicDetails::DoDataExchange(CDataExchange* pDX)
{
    CWavDetails::DoDataExchange(pDX);
    // The stamp goes to the screen only; nothing is read back, as the field cannot be edited.
    if (!pDX->m_bSaveAndValidate) m_pTimeStamp->setText(m_strTimeStamp);
}

void CRecMicDetails::OnBnClickedComment()
{
    CFileComment dlg(this);
    dlg.m_Comment = FromFileText(m_Details.m_Comment);
    dlg.m_ReadOnly = true;
    dlg.DoModal();
}
