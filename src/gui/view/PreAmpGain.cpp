/*
 * Edits up to 128 gains through 16 boxes that show one page of m_Gains at a time. TakeOver moves
 * typed text into the array and ShowPage writes the array to the boxes, so each page change,
 * repeat or OK takes over first. The caller sets m_NumTraces and m_Gains before DoModal, which
 * prepares the page controls.
 */
#include "view/PreAmpGain.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TypedEntry.h"
#include "view/TraceFormatRules.h"

CPreAmpGain::CPreAmpGain(QWidget* parent) : QDialog(parent)
{
    // Values are divided by the gain, so 1 leaves them unchanged, whereas the array's initial 0
    // could not be used.
    m_Gains.fill(1.0f);
    setWindowTitle(QStringLiteral("Pre-Amp Gain"));
    setObjectName(QStringLiteral("CPreAmpGain"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Pre-amp gain (not in file). Values read from file will be divided by these factors."), this));
    layout->addWidget(new QLabel(QStringLiteral("To increase amplitude, set gain <1.\nE-notation accepatble: 1e-6 will "
                                                "increase gain by x1,000,000"),
                                 this));
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(new QLabel(QStringLiteral("Page "), this));
    m_pPage = new CNumericEditWithSpin(this);
    m_pPage->setMaximumWidth(70);
    pageRow->addWidget(m_pPage);
    m_pOf = new QLabel(QStringLiteral("of x"), this);
    pageRow->addWidget(m_pOf);
    pageRow->addStretch(1);
    layout->addLayout(pageRow);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 16; ++i) {
        m_pLabels[std::size_t(i)] = new QLabel(this);
        m_pEdits[std::size_t(i)] = new QLineEdit(this);
        m_pEdits[std::size_t(i)]->setToolTip(QStringLiteral("Enter gain for this channel."));
        // Two blocks of eight rows: box 10 goes to row 2, with its label in column 2 and its edit
        // in column 3.
        grid->addWidget(m_pLabels[std::size_t(i)], i % 8, (i / 8) * 2);
        grid->addWidget(m_pEdits[std::size_t(i)], i % 8, (i / 8) * 2 + 1);
        // The row is captured and not the trace, because the same box serves another trace on each
        // page.
        connect(m_pEdits[std::size_t(i)], &QLineEdit::editingFinished, this, [this, i] { TakeOver(i); });
    }
    layout->addLayout(grid);
    auto* rep = new QPushButton(QStringLiteral("Rep 1st"), this);
    rep->setToolTip(QStringLiteral("Set gain on all traces to same value as trace 1"));
    layout->addWidget(rep);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Accept dialog entries and activate process."));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Abandon dialog entries and return."));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPreAmpGain::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPreAmpGain::reject);
    connect(rep, &QPushButton::clicked, this, [this] { RepeatFirst(); });
    connect(m_pPage, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        // The box counts pages from 1 and m_Page from 0; a report of the page already shown is
        // ignored.
        if (m_pPage->GetIntValue() - 1 != m_Page) SetPage(m_pPage->GetIntValue() - 1);
    });
}

// Row 3 with m_Page 1 is index 19, that is trace 20. Rows past the array or disabled have nothing
// to take and count as success.
bool CPreAmpGain::TakeOver(int row)
{
    const int t = m_Page * 16 + row;
    QLineEdit* edit = m_pEdits[std::size_t(row)];
    if (t >= 128 || !edit->isEnabled()) return true;
    double g = 0;
    if (!ReadTypedNumber(edit, g)) {
        // Refused aloud (the message follows): the box shows the gain in force again.
        edit->setText(GainText(m_Gains[std::size_t(t)]));
        return false;
    }
    // A zero gets through here; the gains are judged as a whole in accept().
    m_Gains[std::size_t(t)] = float(g);
    return true;
}

// Stops at the first refusal; the rows before it are already stored.
bool CPreAmpGain::TakeOver()
{
    for (int i = 0; i < 16; ++i)
        if (!TakeOver(i)) return false;
    return true;
}

QString CPreAmpGain::GainText(float gain)
{
    // Seven digits hide the float's rounding noise: 0.1f shows as 0.1 and not 0.1000000015.
    return QString::number(double(gain), 'g', 7);
}

void CPreAmpGain::ShowPage()
{
    for (int i = 0; i < 16; ++i) {
        const int t = m_Page * 16 + i;
        const bool used = TraceRowUsed(m_Page, i, m_NumTraces);
        m_pLabels[std::size_t(i)]->setText(QString::number(t + 1));
        m_pLabels[std::size_t(i)]->setEnabled(used);
        m_pEdits[std::size_t(i)]->setEnabled(used);
        m_pEdits[std::size_t(i)]->setText(t < 128 ? GainText(m_Gains[std::size_t(t)]) : QString());
    }
}

void CPreAmpGain::SetPage(int page)
{
    // Has to run before m_Page changes, since it uses m_Page to find the traces the boxes belong
    // to. On a refusal the page box returns to the page still shown.
    if (!TakeOver()) {
        m_pPage->SetIntValue(m_Page + 1, false);
        return;
    }
    // Page -1 becomes 0; the upper limit relies on TracePageCount giving at least 1.
    m_Page = std::clamp(page, 0, TracePageCount(m_NumTraces) - 1);
    m_pPage->SetIntValue(m_Page + 1, false);
    ShowPage();
}

void CPreAmpGain::RepeatFirst()
{
    // Takes in a first gain that is typed but not yet stored. Trace 1 is the source whichever page
    // is shown.
    if (!TakeOver()) return;
    for (float& g : m_Gains)
        g = m_Gains[0];
    ShowPage();
}

// Returns 1 for OK and 2 otherwise. Cancel does not undo gains already taken over, so m_Gains
// counts only after a 1.
int CPreAmpGain::DoModal()
{
    const int pages = TracePageCount(m_NumTraces);
    // The page may be left from an earlier run with more traces.
    m_Page = std::clamp(m_Page, 0, pages - 1);
    m_pPage->InitInt(1, pages, 1, QStringLiteral("%d"), m_Page + 1);
    m_pPage->EnableWindow(m_NumTraces > 16);
    m_pOf->setText(QStringLiteral("of %1").arg(pages));
    ShowPage();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPreAmpGain::accept()
{
    // A gain refused aloud (as it was left, or now): the dialog stays open.
    if (CEditEnter::HasPendingRefusal(this) || !TakeOver()) return;
    // Runs after the take-over so that it sees the gains as typed, those on other pages included.
    if (!CheckPreAmpGains(std::vector<float>(m_Gains.begin(), m_Gains.end()), m_NumTraces))
        return;   // the dialog stays open
    QDialog::accept();
}
