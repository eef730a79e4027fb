/*
 * Shows and edits the shown flag of every event channel through three linked views: a cell map,
 * ten row checks and a text list. The document's flags are the single source of truth; each edit
 * writes them and then calls Refresh, which rebuilds all three views. OnInitDialog saves the flags
 * before the user can change them, and reject writes them back. OK needs no code here, because the
 * changes are already in the document.
 */
#include "events/edit/EventHideShow999.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/edit/EventChanMap.h"
#include "events/edit/EventChanMapView.h"
#include "kit/EditEnter.h"

CEventHideShow999::CEventHideShow999(CDataDoc* doc, QWidget* parent) : CExTooltipDialog(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Hide/Show Events"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("Channel map"), this));
    m_pMap = new CEventChanMapView(this);
    // White marks a channel without events, whatever its flag; dark gray is shown and light gray
    // is hidden. The rectangle is one pixel smaller each way because the pen draws its right and
    // bottom edges just outside the given size.
    m_pMap->paintCell = [this](QPainter& p, int c, const QRect& r) {
        p.setPen(Qt::black);
        p.setBrush(m_pDoc->GetNumEvents(c) == 0 ? QColor(Qt::white)
                   : m_pDoc->IsEventChanShown(c) ? QColor(Qt::gray)
                                                 : QColor(Qt::lightGray));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    m_pMap->onClick = [this](int c) { ClickCell(c); };
    m_pMap->onRowClick = [this](int r) { ClickRow(r); };
    m_pMap->onHover = [this](int c) { ShowChanHover(*m_pDoc, c, m_pHoverId, m_pHoverCount, m_pHoverLabel); };
    top->addWidget(m_pMap);
    top->addLayout(MakeChanHoverRow(this, m_pHoverId, m_pHoverCount, m_pHoverLabel));
    top->addWidget(new QLabel(tr("Channel list"), this));
    m_pListEdit = new CEditEnter(this);
    m_pListEdit->SetDlgCtrlID(2325);
    top->addWidget(m_pListEdit);
    auto* buttons = new QHBoxLayout;
    m_pHideAll = new QPushButton(tr("Hide all"), this);
    m_pShowAll = new QPushButton(tr("Show all"), this);
    m_pOkButton = new QPushButton(tr("OK"), this);
    m_pCancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_pHideAll);
    buttons->addWidget(m_pShowAll);
    buttons->addStretch();
    buttons->addWidget(m_pOkButton);
    buttons->addWidget(m_pCancelButton);
    top->addLayout(buttons);
    connect(m_pHideAll, &QPushButton::clicked, this, [this] { SetAll(0); });
    connect(m_pShowAll, &QPushButton::clicked, this, [this] { SetAll(1); });
    connect(m_pOkButton, &QPushButton::clicked, this, &CEventHideShow999::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CEventHideShow999::reject);
    connect(m_pListEdit, &QLineEdit::editingFinished, this, &CEventHideShow999::OnListEdited);
}

bool CEventHideShow999::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // The copy must exist before reject can run, since reject reads one saved value for every
    // channel.
    m_Saved.resize(kMaxEventChans);
    for (int c = 0; c < kMaxEventChans; ++c) m_Saved[std::size_t(c)] = m_pDoc->IsEventChanShown(c);
    Refresh();
    return true;
}

// A row counts as checked as soon as one of its channels is shown. The formatted list is also kept
// in m_ListText, so that OnListEdited can tell a real edit from unchanged text. Setting the text
// does not emit editingFinished, so this does not call back into OnListEdited.
void CEventHideShow999::Refresh()
{
    m_RowChecks.fill(0);
    std::vector<int> shown;
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_pDoc->IsEventChanShown(c)) {
            m_RowChecks[std::size_t(EventMapRowOf(c))] = 1;
            shown.push_back(c);
        }
    for (int r = 0; r < 10; ++r) m_pMap->RowCheck(r)->setChecked(m_RowChecks[std::size_t(r)] != 0);
    m_ListText = FormatEventMapList(shown);
    m_pListEdit->setText(QString::fromStdString(m_ListText));
    m_pMap->update();
}

void CEventHideShow999::ClickCell(int chan)
{
    if (chan < 0 || chan >= kMaxEventChans || m_pDoc->GetNumEvents(chan) == 0) return;   // empty: nothing
    m_pDoc->SetEventChanShown(chan, m_pDoc->IsEventChanShown(chan) ? 0 : 1);
    Refresh();
}

void CEventHideShow999::ClickRow(int row)
{
    // The new value comes from the state at the last Refresh, not from the check box. With one
    // channel of a row shown, the first click hides the whole row and the next shows all of it,
    // empty channels included.
    const int value = m_RowChecks[std::size_t(row)] ? 0 : 1;
    for (int c = EventMapRowFirst(row); c <= EventMapRowLast(row); ++c) m_pDoc->SetEventChanShown(c, value);
    Refresh();
}

void CEventHideShow999::SetAll(int shown)
{
    for (int c = 0; c < kMaxEventChans; ++c) m_pDoc->SetEventChanShown(c, shown);
    Refresh();
}

void CEventHideShow999::OnListEdited()
{
    const std::string text = m_pListEdit->text().toStdString();
    // editingFinished also comes when the edit loses focus, so without this test merely leaving
    // the edit would rewrite all the flags.
    if (text == m_ListText) return;
    std::vector<int> list;
    if (text.find_first_not_of("0123456789 \t,:-") != std::string::npos) {
        // This call is made for its message alone: the parsed numbers are not used, the last good
        // text returns and the flags stay untouched.
        ParseSortedNumberList(list, text, 1, kMaxEventChans, true);   // shows the reader's message
        m_pListEdit->setText(QString::fromStdString(m_ListText));
        return;
    }
    ParseSortedNumberList(list, text, 1, kMaxEventChans, false);   // "0" and "1000" are dropped
    // Clearing all flags first makes the list exact: a channel that was shown but is left out of
    // the text ends up hidden.
    for (int c = 0; c < kMaxEventChans; ++c) m_pDoc->SetEventChanShown(c, 0);
    for (int c : list) m_pDoc->SetEventChanShown(c, 1);
    Refresh();
}

void CEventHideShow999::reject()
{
    for (int c = 0; c < kMaxEventChans; ++c) m_pDoc->SetEventChanShown(c, m_Saved[std::size_t(c)]);
    CExTooltipDialog::reject();
}
