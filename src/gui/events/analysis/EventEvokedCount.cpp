/*
 * Shows how many response events follow each stimulus event, as a read-only text list with the two
 * channel totals. The constructor builds the form and connects its controls to Compute, and
 * OnInitDialog sets the starting channels and runs the first count. Compute takes the channels
 * straight from their edits but the search time and truncation from the members, so those two must
 * pass through UpdateData(true) first. It leaves its results in members, and UpdateData(false)
 * carries them to the controls by way of DoDataExchange.
 */
#include "events/analysis/EventEvokedCount.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "events/analysis/EvokedCount.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"

CEventEvokedCount::CEventEvokedCount(CDataDoc& doc, QWidget* parent) : CExTooltipDialog(parent), m_Doc(doc)
{
    setWindowTitle(QStringLiteral("Evoked Events"));
    setObjectName(QStringLiteral("CEventEvokedCount"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    m_pResponseChan = new CEventChanEdit(top);
    m_pResponseCount = new CEditEnter(top);
    m_pBaseChan = new CEventChanEdit(top);
    m_pStimulusCount = new CEditEnter(top);
    m_pSearchTime = new CEditEnter(top);
    m_pTruncate = new QCheckBox(QStringLiteral("Truncate search at next base event"), top);
    m_pResponseCount->setReadOnly(true);
    m_pStimulusCount->setReadOnly(true);
    // The form ties controls to members, and m_Form keeps the ties for DoDataExchange to run in
    // both directions. The search time is limited to 0.001 to 1e11 ms, so zero and negative times
    // are outside its range.
    CDlgForm(*this, top, &m_Form)
        .Row({{"Event channel (evoked response)", m_pResponseChan,
               "Enter ID of event channel marking evoked responses."},
              {"n", m_pResponseCount, "Total evoked response count.", FormInt(m_ResponseCount)}})
        .Row({{"Base chan (stimulus)", m_pBaseChan, "Enter ID of event channel marking stimuli."},
              {"n", m_pStimulusCount, "Stimulus count.", FormInt(m_StimulusCount)}})
        .Row({{"Post-base search time (ms):", m_pSearchTime,
               "Enter time window after stimulus during which evoked responses are counted.",
               FormFloat(m_SearchTime, 0.001f, 1e11f)}})
        .Row({{nullptr, m_pTruncate,
               "Check to truncate search for evoked responsea to one stimulus at occurrence of next stimulus.",
               FormCheck(m_bTruncate), 3}});
    layout->addWidget(top);
    layout->addWidget(new QLabel(QStringLiteral("Evoked response counts"), this));
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setReadOnly(true);
    // The heading and twenty rows of counts show without scrolling.
    m_pResult->setMinimumHeight(21 * m_pResult->fontMetrics().lineSpacing() + 2 * m_pResult->frameWidth() +
                                int(2 * m_pResult->document()->documentMargin()));
    AddToolTip(m_pResult, QStringLiteral("List of counts of responses evoked by each stimulus."));
    layout->addWidget(m_pResult, 1);
    auto* buttons = new QHBoxLayout;
    FormButtonRow(
        *this, this, buttons,
        {FormButton("Copy", "Copy text output to clipboard. If any selected text, copy then cancel selected text only.",
                    [this] { OnBnClickedCopy(); }),
         FormButton("OK", "Close dialog.", [this] { accept(); })});
    layout->addLayout(buttons);

    connect(m_pResponseChan, &CEventChanEdit::EventChanChanged, this, [this] { Compute(); });
    connect(m_pBaseChan, &CEventChanEdit::EventChanChanged, this, [this] { Compute(); });
    // Compute reads m_bTruncate, not the check box, so the box is exchanged first; if the exchange
    // fails the old counts stay.
    connect(m_pTruncate, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) Compute();
    });
    // Leaving the field without changing the time costs no recount: the value before the exchange
    // is compared with the value after it.
    connect(m_pSearchTime, &CEditEnter::KillFocus, this, [this] {
        const float old = m_SearchTime;
        if (UpdateData(true) && m_SearchTime != old) Compute();
    });
}

bool CEventEvokedCount::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // The channel edits are set before Compute runs, because it asks them for the channels.
    m_pResponseChan->Init(0, false);
    m_pBaseChan->Init(1, false);
    if (m_pResponseChan->GetSpin())
        AddToolTip(m_pResponseChan->GetSpin(), QStringLiteral("Adjust ID of event channel marking evoked responses."));
    if (m_pBaseChan->GetSpin())
        AddToolTip(m_pBaseChan->GetSpin(), QStringLiteral("Adjust ID of event channel marking stimuli."));
    Compute();
    return true;
}

void CEventEvokedCount::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    m_Form.Run(pDX);
    // The result goes only from member to control; the list is read-only, so there is nothing to
    // read back.
    if (!pDX->m_bSaveAndValidate) m_pResult->setPlainText(m_Result);
}

void CEventEvokedCount::Compute()
{
    const int response = m_pResponseChan->GetChan(), base = m_pBaseChan->GetChan();
    // A negative number means no usable channel; the earlier totals and list are then left
    // standing.
    if (response < 0 || base < 0) return;
    m_ResponseCount = m_Doc.GetNumEvents(response);
    m_StimulusCount = m_Doc.GetNumEvents(base);
    m_Result = QString::fromStdString(EvokedCountText(m_Doc, response, base, double(m_SearchTime), m_bTruncate));
    UpdateData(false);
}

void CEventEvokedCount::OnBnClickedCopy()
{
    QTextCursor cursor = m_pResult->textCursor();
    if (cursor.hasSelection()) {
        // Qt separates the paragraphs of a selected text with U+2029, so two selected lines would
        // otherwise reach the clipboard without an ordinary line break between them.
        CopyTextToClipboard(cursor.selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
        cursor.clearSelection();
        m_pResult->setTextCursor(cursor);
    } else {
        CopyTextToClipboard(m_Result);
    }
}
