/*
 * Selects event channels on a map and applies one of three functions to them. The shared state is
 * m_Selection, one flag per channel: cell clicks, row checks and list edits change it, and the row
 * checks, list text, count and map are then refreshed from it. Visibility stays in the selection
 * until OK or a confirmed change of function writes it, whereas moves, copies and colours reach
 * the document at once. Colours can be put back from the snapshot taken by SetFunction; a move or
 * copy cannot, so Cancel is refused after one.
 */
#include "events/edit/EventMap999.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/edit/EventChanMap.h"
#include "events/edit/EventChanMapView.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"

namespace {

const char* const kMapPromptHideShow = "Select channels to make visible by clicking cell, checking row, or editing list.";
const char* const kMapPromptMoveCopy = "Select channels to move/copy, then select start of target range. Optionally compact.";
const char* const kMapPromptColour =
    "Select channels to colour, click Base colour block to select desired colour, click Set col.";
const char* const kMapCancelRefusedText =
    "Moving or copying event channels cannot be Cancelled:\nyou will have to restore the original positions manually "
    "before exiting the dialog.";

}  // namespace

QRect CEventMap999::CellRect(int chan) { return CEventChanMapView::CellRect(chan); }
int CEventMap999::ChanAt(const QPoint& p) { return CEventChanMapView::ChanAt(p); }

void CEventMap999::PaintCell(QPainter& p, int c, const QRect& cell) const
{
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
    // so the outline is drawn on a rectangle one smaller to stay inside the cell.
    const QRect r = cell.adjusted(0, 0, -1, -1);
    const COLORREF colour = m_pDoc->GetEventChanColour(c);
    // Emptiness is tested before selection, so an empty channel selected through the list edit is
    // still drawn open.
    if (m_pDoc->GetNumEvents(c) == 0) {   // open block
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(r);
    } else if (IsSelected(c)) {   // solid block; a black one keeps a white outline
        p.setPen(colour == 0 ? Qt::white : Qt::black);
        p.setBrush(CClrButton::ToQColor(colour));
        p.drawRect(r);
    } else {   // reduced block
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        // The inset takes 6 pixels off the width and 8 off the height: a 20 by 20 cell would get a
        // 14 by 12 block.
        p.fillRect(cell.adjusted(3, 4, -3, -4), CClrButton::ToQColor(colour));
    }
}

// Runs as the map's overlay and outlines where a move or copy would land: thick blue if the
// targets are free, thin red if they are not.
void CEventMap999::PaintTargets(QPainter& p) const
{
    if (m_Function != kMoveCopy) return;
    const std::vector<int> targets = GetTargets();
    if (targets.empty()) return;
    p.setBrush(Qt::NoBrush);
    p.setPen(TargetsFree() ? QPen(QColor(0, 0, 255), 3) : QPen(QColor(255, 0, 0), 1));
    // Channel indices end at kMaxEventChans - 1, which is 998 for 999 channels, so a target of 999
    // or more has no cell to outline.
    for (int t : targets)
        if (t < kMaxEventChans) p.drawRect(CellRect(t).adjusted(0, 0, -1, -1));
}

// Both vectors get their full size here, so the methods can index them with any channel number
// below kMaxEventChans. The document is not owned; it must be non-null and outlive the dialog,
// since it is used without a check.
CEventMap999::CEventMap999(CDataDoc* doc, QWidget* parent)
    : CExTooltipDialog(parent), m_pDoc(doc), m_Selection(kMaxEventChans, 0), m_SavedColours(kMaxEventChans, 0)
{
    setWindowTitle(tr("Hide/Show, Move/Compact, Colour Event Channels"));
    auto* top = new QVBoxLayout(this);
    m_pPrompt = new QLabel(this);
    top->addWidget(m_pPrompt);
    m_pMap = new CEventChanMapView(this);
    // The view handles the cells and the mouse and calls back here for what depends on the
    // document or the selection.
    m_pMap->paintCell = [this](QPainter& p, int c, const QRect& r) { PaintCell(p, c, r); };
    m_pMap->paintOverlay = [this](QPainter& p) { PaintTargets(p); };
    m_pMap->onClick = [this](int c) { ClickCell(c); };
    m_pMap->onHover = [this](int c) { Hover(c); };
    m_pMap->onRowClick = [this](int r) { ClickRow(r); };
    // The row checks belong to the map view; the array only keeps pointers to them.
    for (int r = 0; r < 10; ++r) m_pRowChecks[std::size_t(r)] = m_pMap->RowCheck(r);
    top->addWidget(m_pMap);

    top->addLayout(MakeChanHoverRow(this, m_pHoverId, m_pHoverCount, m_pHoverLabel));

    top->addWidget(new QLabel(tr("Channel list (selected show as solid block, unselected show as reduced block, empty show as open block)"), this));
    m_pListEdit = new CEditEnter(this);
    m_pListEdit->SetDlgCtrlID(2325);
    top->addWidget(m_pListEdit);

    auto* lower = new QHBoxLayout;
    auto* functionBox = new QGroupBox(tr("Function"), this);
    auto* functionCol = new QVBoxLayout(functionBox);
    auto* group = new QButtonGroup(this);
    const char* functions[] = {"Hide/show", "Move/copy", "Set colour"};
    for (int f = 0; f < 3; ++f) {
        m_pFunction[std::size_t(f)] = new QRadioButton(tr(functions[f]), functionBox);
        // The button id is the EFunction value that idClicked passes to SetFunction, so the order
        // of the texts above must match the enum.
        group->addButton(m_pFunction[std::size_t(f)], f);
        functionCol->addWidget(m_pFunction[std::size_t(f)]);
    }
    lower->addWidget(functionBox);

    auto* actions = new QGridLayout;
    m_pHideAll = new QPushButton(tr("Hide all"), this);
    m_pShowAll = new QPushButton(tr("Show all"), this);
    m_pCountLabel = new QLabel(tr("n Vis"), this);
    m_pCountEdit = new CEditEnter(this);
    m_pCountEdit->setReadOnly(true);
    m_pTargetLabel = new QLabel(tr("Target chan start range"), this);
    m_pTargetEdit = new CEventChanEdit(this);
    m_pTargetEdit->SetDlgCtrlID(1849);
    m_pMove = new QPushButton(tr("Move"), this);
    m_pCopy = new QPushButton(tr("Copy"), this);
    m_pCompact = new QCheckBox(tr("compact"), this);
    m_pBaseColourLabel = new QLabel(tr("Base colour"), this);
    m_pColourButton = new CClrButton(QString(), this);
    m_pColourButton->setMinimumWidth(40);
    m_pSetCol = new QPushButton(tr("Set col"), this);
    actions->addWidget(m_pCountLabel, 0, 0);
    actions->addWidget(m_pCountEdit, 0, 1);
    actions->addWidget(m_pHideAll, 1, 0);
    actions->addWidget(m_pShowAll, 1, 1);
    actions->addWidget(m_pTargetLabel, 2, 0);
    actions->addWidget(m_pTargetEdit, 2, 1);
    actions->addWidget(m_pMove, 3, 0);
    actions->addWidget(m_pCopy, 3, 1);
    actions->addWidget(m_pCompact, 3, 2);
    actions->addWidget(m_pBaseColourLabel, 4, 0);
    actions->addWidget(m_pColourButton, 4, 1);
    actions->addWidget(m_pSetCol, 4, 2);
    lower->addLayout(actions);
    lower->addStretch();
    auto* okCol = new QVBoxLayout;
    m_pOkButton = new QPushButton(tr("OK"), this);
    m_pCancelButton = new QPushButton(tr("Cancel"), this);
    okCol->addWidget(m_pOkButton);
    okCol->addWidget(m_pCancelButton);
    okCol->addStretch();
    lower->addLayout(okCol);
    top->addLayout(lower);

    connect(group, &QButtonGroup::idClicked, this, &CEventMap999::SetFunction);
    connect(m_pHideAll, &QPushButton::clicked, this, &CEventMap999::OnHideAll);
    connect(m_pShowAll, &QPushButton::clicked, this, &CEventMap999::OnShowAll);
    connect(m_pMove, &QPushButton::clicked, this, &CEventMap999::OnMove);
    connect(m_pCopy, &QPushButton::clicked, this, &CEventMap999::OnCopy);
    connect(m_pSetCol, &QPushButton::clicked, this, &CEventMap999::OnSetColour);
    // The compact box, like the target edit below, changes the targets but not the selection, so a
    // repaint that moves the outlines is enough.
    connect(m_pCompact, &QCheckBox::clicked, this, [this] { Repaint(); });
    connect(m_pTargetEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int) { Repaint(); });
    connect(m_pListEdit, &QLineEdit::editingFinished, this, &CEventMap999::OnListEdited);
    connect(m_pColourButton, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetBaseColour(dlg.GetColour());
    });
    connect(m_pOkButton, &QPushButton::clicked, this, &CEventMap999::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CEventMap999::reject);
}

CEventMap999::~CEventMap999() = default;

bool CEventMap999::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pHoverId, tr("ID of event channel under mouse hover location"));
    AddToolTip(m_pHoverCount, tr("Number of events in  channel under mouse hover location"));
    AddToolTip(m_pHoverLabel, tr("Label of event channel under mouse hover location"));
    AddToolTip(m_pListEdit, tr("List of channels for current action"));
    for (QCheckBox* c : m_pRowChecks) AddToolTip(c, tr("Activate/de-activate event channels in row"));
    AddToolTip(m_pHideAll, tr("Hide all event channels"));
    AddToolTip(m_pShowAll, tr("Show all event channels"));
    AddToolTip(m_pCountEdit, tr("Number of event channels selected for current action"));
    AddToolTip(m_pMove, tr("Move selected channels to target range"));
    AddToolTip(m_pCopy, tr("Copy selected channels to target range"));
    AddToolTip(m_pCompact, tr("Compact any gaps in channels when moving or copying"));
    AddToolTip(m_pTargetEdit, tr("Set channel indicating start of target range"));
    AddToolTip(m_pSetCol, tr("Set the base colour of selected channels to the colour of the Base colour button"));
    AddToolTip(m_pColourButton, tr("Show the colour to which selected channels will be set. Click to edit colour"));
    AddToolTip(m_pFunction[0], tr("Show or hide event channels by selecting channels to show"));
    AddToolTip(m_pFunction[1], tr("Move or copy selected channels, with option to compact gaps"));
    AddToolTip(m_pFunction[2], tr("Set the base colour of selected channels"));
    m_pPrompt->setText(tr(kMapPromptHideShow));
    // The selection starts as the channels that are both shown and hold events; an empty channel
    // stays out even if its shown flag is set.
    for (int c = 0; c < kMaxEventChans; ++c)
        m_Selection[std::size_t(c)] = m_pDoc->IsEventChanShown(c) && m_pDoc->GetNumEvents(c) > 0;
    m_pTargetEdit->Init(-1, true);
    m_pColourButton->SetColour(0, 0);
    // Checking the button from code does not emit idClicked, and m_Function already is kHideShow,
    // so SetFunction does not run. The calls below therefore set up the controls directly.
    m_pFunction[kHideShow]->setChecked(true);
    ShowFunctionControls();
    UpdateRowChecks();
    WriteList();
    Repaint();
    return true;
}

// Walks the flags from low to high, so the channels come out in ascending order without
// duplicates.
std::vector<int> CEventMap999::GetSelected() const
{
    std::vector<int> out;
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_Selection[std::size_t(c)]) out.push_back(c);
    return out;
}

// Worked out afresh on each call from the selection, the target edit and the compact box.
// MoveOrCopy passes on the same three inputs, so the outlines show what a move or copy would be
// asked to do.
std::vector<int> CEventMap999::GetTargets() const
{
    return EventMapTargets(GetSelected(), m_pTargetEdit->GetChan(), m_pCompact->isChecked());
}

bool CEventMap999::TargetsFree() const { return EventMapTargetsFree(*m_pDoc, GetTargets()); }

// A row counts as checked when at least one of its channels is selected, not when all are. The
// result is kept in m_RowChecks as well as in the check boxes, because ClickRow decides from the
// array.
void CEventMap999::UpdateRowChecks()
{
    m_RowChecks.fill(0);
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_Selection[std::size_t(c)]) m_RowChecks[std::size_t(EventMapRowOf(c))] = 1;
    for (int r = 0; r < 10; ++r) m_pRowChecks[std::size_t(r)]->setChecked(m_RowChecks[std::size_t(r)] != 0);
}

void CEventMap999::WriteList()
{
    const std::vector<int> selected = GetSelected();
    // The text is remembered so that OnListEdited can tell a user's edit from text the dialog
    // wrote itself.
    m_ListText = FormatEventMapList(selected);
    m_pListEdit->setText(QString::fromStdString(m_ListText));
}

// Refreshes the selection count as well as the map, so code that changes the selection has to call
// this afterwards.
void CEventMap999::Repaint()
{
    m_pCountEdit->setText(QString::number(GetSelected().size()));
    m_pMap->update();
}

// A channel with events is toggled, while an empty one becomes the start of the target range and
// leaves the selection alone. The range check also catches the -1 that stands for a point outside
// the cells.
void CEventMap999::ClickCell(int chan)
{
    if (chan < 0 || chan >= kMaxEventChans) return;
    if (m_pDoc->GetNumEvents(chan) > 0) {
        m_Selection[std::size_t(chan)] = !m_Selection[std::size_t(chan)];
        UpdateRowChecks();
        WriteList();
    } else {
        m_pTargetEdit->SetChan(chan, true);
    }
    Repaint();
}

void CEventMap999::ClickRow(int row)
{
    // The new value is the opposite of the stored row state. With 3 of a row's channels selected
    // the state is 1, so the click clears them; the next click selects those in the row that hold
    // events.
    const int value = m_RowChecks[std::size_t(row)] ? 0 : 1;
    // The second condition stops the loop at the last channel should the row's range reach beyond
    // it.
    for (int c = EventMapRowFirst(row); c <= EventMapRowLast(row) && c < kMaxEventChans; ++c)
        m_Selection[std::size_t(c)] = value && m_pDoc->GetNumEvents(c) > 0;
    UpdateRowChecks();
    // UpdateRowChecks would uncheck a row in which no channel holds events. Setting the state
    // again keeps the user's check, so the next click on that row turns it off.
    m_pRowChecks[std::size_t(row)]->setChecked(value != 0);
    m_RowChecks[std::size_t(row)] = value;
    WriteList();
    Repaint();
}

void CEventMap999::OnListEdited()
{
    const std::string text = m_pListEdit->text().toStdString();
    // editingFinished also fires when the edit merely loses focus, so unchanged text is ignored
    // here.
    if (text == m_ListText) return;
    std::vector<int> list;
    // A character outside this set rejects the whole entry: the parse result is thrown away, the
    // selection stays as it was and the last accepted text returns.
    if (text.find_first_not_of("0123456789 \t,:-") != std::string::npos) {
        ParseSortedNumberList(list, text, 1, kMaxEventChans, true);   // shows the reader's message
        m_pListEdit->setText(QString::fromStdString(m_ListText));
        return;
    }
    ParseSortedNumberList(list, text, 1, kMaxEventChans, false);   // numbers outside 1-999 are dropped
    std::fill(m_Selection.begin(), m_Selection.end(), 0);
    // Unlike a cell or row click, the list can select channels without events. WriteShownFlags
    // skips those.
    for (int c : list) m_Selection[std::size_t(c)] = 1;
    // The user's own wording is kept as the accepted text instead of being reformatted by
    // WriteList.
    m_ListText = text;
    UpdateRowChecks();
    Repaint();
}

void CEventMap999::OnHideAll()
{
    // Only the selection is cleared; the channels stay visible in the document until
    // WriteShownFlags runs.
    std::fill(m_Selection.begin(), m_Selection.end(), 0);
    UpdateRowChecks();
    Repaint();
    WriteList();
}

void CEventMap999::OnShowAll()
{
    for (int c = 0; c < kMaxEventChans; ++c) m_Selection[std::size_t(c)] = m_pDoc->GetNumEvents(c) > 0;
    UpdateRowChecks();
    Repaint();
    WriteList();
}

// Empty channels are skipped because they are left out when the selection is loaded. An empty
// channel with its shown flag set would otherwise count as a change the user never made. Both
// sides are reduced to true or false, so differing non-zero values compare equal.
bool CEventMap999::VisibilityChanged() const
{
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_pDoc->GetNumEvents(c) > 0 && (m_pDoc->IsEventChanShown(c) != 0) != (m_Selection[std::size_t(c)] != 0))
            return true;
    return false;
}

// Compares with the snapshot that SetFunction takes on entering kSetColour, so the answer has
// meaning only while that function is active; callers test for it first.
bool CEventMap999::ColoursChanged() const
{
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_pDoc->GetEventChanColour(c) != m_SavedColours[std::size_t(c)]) return true;
    return false;
}

void CEventMap999::RestoreColours()
{
    // Colours are written back for all channels, selected or not, and the document is notified
    // once after the loop.
    for (int c = 0; c < kMaxEventChans; ++c) m_pDoc->SetEventChanColour(c, m_SavedColours[std::size_t(c)]);
    Repaint();
    m_pDoc->OnEventChansChanged();
}

void CEventMap999::WriteShownFlags()
{
    // Empty channels keep the shown flag they have, since the selection says nothing reliable
    // about them.
    for (int c = 0; c < kMaxEventChans; ++c)
        if (m_pDoc->GetNumEvents(c) > 0) m_pDoc->SetEventChanShown(c, m_Selection[std::size_t(c)] ? 1 : 0);
    m_pDoc->OnEventChansChanged();
}

// Changes made under the old function are settled before m_Function and the selection change,
// because VisibilityChanged compares the document with the selection that is about to be replaced.
void CEventMap999::SetFunction(int f)
{
    const int o = m_Function;
    if (f == o) return;
    // Visibility has not reached the document yet, so Yes writes it and No simply drops it.
    if (o == kHideShow && VisibilityChanged() &&
        Host().MessageBox("Do you want to save the visibility changes you made?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        WriteShownFlags();
    // Colours are already in the document, so here Yes needs no action and No puts the snapshot
    // back.
    if (o == kSetColour && ColoursChanged() &&
        Host().MessageBox("Do you want to save the colour changes you made?", MB_YESNO | MB_ICONQUESTION) == IDNO)
        RestoreColours();
    m_Function = f;
    m_pFunction[std::size_t(f)]->setChecked(true);
    if (f == kHideShow) {
        m_pPrompt->setText(tr(kMapPromptHideShow));
        for (int c = 0; c < kMaxEventChans; ++c)
            m_Selection[std::size_t(c)] = m_pDoc->IsEventChanShown(c) && m_pDoc->GetNumEvents(c) > 0;
    } else {
        m_pPrompt->setText(tr(f == kMoveCopy ? kMapPromptMoveCopy : kMapPromptColour));
        std::fill(m_Selection.begin(), m_Selection.end(), 0);
        // The snapshot is renewed on each entry, so a later undo goes back to this moment and
        // keeps colour changes accepted earlier.
        if (f == kSetColour)
            for (int c = 0; c < kMaxEventChans; ++c) m_SavedColours[std::size_t(c)] = m_pDoc->GetEventChanColour(c);
    }
    ShowFunctionControls();
    UpdateRowChecks();
    WriteList();
    Repaint();
}

void CEventMap999::ShowFunctionControls()
{
    const bool hs = m_Function == kHideShow, mc = m_Function == kMoveCopy, sc = m_Function == kSetColour;
    m_pHideAll->setVisible(hs);
    m_pShowAll->setVisible(hs);
    m_pCountLabel->setText(hs ? tr("n Vis") : tr("n Sel"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTargetLabel, m_pMove, m_pCopy, m_pCompact}) w->setVisible(mc);
    m_pTargetEdit->ShowWindow(mc);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pSetCol, m_pColourButton, m_pBaseColourLabel}) w->setVisible(sc);
}

void CEventMap999::MoveOrCopy(bool move)
{
    // On failure the selection, target and compact box stay as they are, so the user can adjust
    // them and try again.
    if (!MoveCopyEventChans(*m_pDoc, GetSelected(), m_pTargetEdit->GetChan(), m_pCompact->isChecked(), move)) return;
    std::fill(m_Selection.begin(), m_Selection.end(), 0);
    m_pTargetEdit->SetChan(-1, true);
    UpdateRowChecks();
    WriteList();
    Repaint();
    // The flag is not cleared again, so from the first successful move or copy onwards Cancel is
    // refused, whatever function is active.
    m_bMovedOrCopied = true;
}

void CEventMap999::OnSetColour()
{
    // Writes to the document at once and keeps the selection, so another colour can be tried on
    // the same channels.
    if (!SetEventChansColour(*m_pDoc, GetSelected(), m_pColourButton->GetColour())) return;
    Repaint();
}

void CEventMap999::SetBaseColour(COLORREF c) { m_pColourButton->SetColour(c, c); }

void CEventMap999::Hover(int chan)
{
    ShowChanHover(*m_pDoc, chan, m_pHoverId, m_pHoverCount, m_pHoverLabel);
}

void CEventMap999::accept()
{
    // Only visibility is still pending at this point; moves, copies and colours are already in the
    // document.
    if (m_Function == kHideShow) WriteShownFlags();
    done(IDOK);
}

// QDialog also routes the Escape key here, so returning without calling done keeps the dialog open
// in that case too.
void CEventMap999::reject()
{
    if (m_bMovedOrCopied) {
        Host().MessageBox(kMapCancelRefusedText, MB_OK | MB_ICONSTOP);
        return;
    }
    // Only colours set since the last entry into kSetColour are undone. Those accepted when
    // leaving that function earlier remain, as do shown flags already saved.
    if (m_Function == kSetColour && ColoursChanged()) RestoreColours();
    done(IDCANCEL);
}
