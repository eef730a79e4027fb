/*
 * Keeps three things in step: the channel controls, the settings object that the operation will
 * read, and the document that supplies counts, names and parent traces. AddChannelControls creates
 * only the controls the settings ask for, so the other methods test a control's pointer before
 * using it. DoDataExchange copies between controls and settings in both directions, while the
 * change handlers update related controls as soon as a channel or the list is edited. Those
 * handlers set other controls without notification, which keeps one change from setting off
 * another.
 */
#include "events/edit/EventBaseDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "events/edit/EventBaseSettings.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"

namespace {

QLineEdit* EventCountItem(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    // Six digits show however narrow the window.
    e->setMinimumWidth(std::min(80, e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12));
    return e;
}

// Channel numbers count from 0 here; -1, which stands for no channel, fails this test.
bool ValidEventChan(int chan) { return chan >= 0 && chan < kMaxEventChans; }

}  // namespace

// The base class is initialized before the members, so *settings is still valid when it is passed
// on. In the body the parameter has been moved from, and only m_pSettings may be used.
CEventBaseDlg::CEventBaseDlg(std::unique_ptr<CEventBaseSettings> settings, QWidget* parent)
    : CBatchBaseDlg(*settings, parent), m_pSettings(std::move(settings))
{
    m_pSettings->InitChannels(m_pDoc);
}

// Defined here because the unique_ptr needs the complete CEventBaseSettings to delete it, and the
// header only declares that class.
CEventBaseDlg::~CEventBaseDlg() = default;

void CEventBaseDlg::UseDocument(CDataDoc* doc)
{
    if (doc == m_pDoc) return;
    SetDoc(doc);
    // The settings are renewed before UpdateData(false), so the controls take over the new channel
    // choice. ShowCounts must come last because it reads the channels from the edits.
    m_pSettings->InitChannels(doc);
    if (m_pTraceEdit && doc) m_pTraceEdit->SetMaxTrace(std::max(0, doc->GetNumTraces() - 1));
    UpdateData(false);
    ShowCounts();
}

QGridLayout* CEventBaseDlg::AddChannelControls(const QString& sourceText, const QString& secondText,
                                               const QString& destText)
{
    CEventBaseSettings& s = *m_pSettings;
    auto* grid = new QGridLayout;
    int row = 0;
    // Builds one label, edit and count row and returns the widgets through the reference
    // parameters. It also enters them in m_Rows under the item's id, which is how ShowItemRow
    // finds them. The signal is connected after Init, so the starting value doesn't reach
    // OnEventChanChanged.
    auto chanRow = [&](CEventChanEdit*& edit, QLineEdit*& count, QLabel*& label, int id, const QString& text, int chan) {
        label = new QLabel(text, this);
        edit = new CEventChanEdit(this);
        edit->SetDlgCtrlID(id);
        edit->Init(chan, false);
        count = EventCountItem(this);
        auto* countLabel = new QLabel(tr("Count"), this);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(countLabel, row, 2);
        grid->addWidget(count, row, 3);
        m_Rows[id] = {label, edit, countLabel, count};
        ++row;
        connect(edit, &CEventChanEdit::EventChanChanged, this, [this](int id2, int c) { OnEventChanChanged(id2, c); });
    };
    if (s.m_HasSource) {
        chanRow(m_pSourceEdit, m_pSourceCount, m_pSourceLabel, kSourceItem, sourceText, s.m_SourceChan);
        AddToolTip(m_pSourceEdit, tr("Enter ID of source event channel."));
        AddToolTip(m_pSourceEdit->GetSpin(), tr("Adjust ID of source event channel."));
        AddToolTip(m_pSourceCount, tr("Shows number of events in selected channel."));
    }
    if (s.m_HasSecondSource) {
        chanRow(m_pSecondEdit, m_pSecondCount, m_pSecondLabel, kSecondItem, secondText, s.m_SecondChan);
        AddToolTip(m_pSecondEdit, tr("Enter ID of source event channel."));
        AddToolTip(m_pSecondEdit->GetSpin(), tr("Adjust ID of source event channel."));
        AddToolTip(m_pSecondCount, tr("Shows number of events in selected channel."));
    }
    if (s.m_HasSourceList) {
        m_pListLabel = new QLabel(tr("Multi-source"), this);
        m_pListEdit = new CEventChanListEdit(this);
        m_pListEdit->SetDlgCtrlID(kListItem);
        m_pListEdit->Init(s.m_SourceList, true, true);
        AddToolTip(m_pListEdit, tr("Source event channels (can be more than two)"));
        grid->addWidget(m_pListLabel, row, 0);
        grid->addWidget(m_pListEdit, row, 1, 1, 3);
        m_Rows[kListItem] = {m_pListLabel, m_pListEdit};
        ++row;
        connect(m_pListEdit, &CEventChanListEdit::EventChanListChanged, this, [this](int id) { OnEventChanListChanged(id); });
    }
    if (s.m_HasParentTrace) {
        m_pTraceEdit = new CTraceEdit(this);
        m_pTraceEdit->SetDlgCtrlID(kTraceItem);
        // The highest trace index is one less than the number of traces, but at least 0. With 4
        // traces top is 3, and a stored parent trace of 7 starts as 3. Without a document the
        // limit is 127.
        const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 127;
        m_pTraceEdit->Init(std::min(s.m_ParentTrace, top), top, true, QStringLiteral("parent"));
        m_pTraceName = new QLabel(this);
        m_pTraceEdit->AttachNameEdit(m_pTraceName);
        AddToolTip(m_pTraceEdit, tr("The parent trace of the event channel. Event-based analysis/measurement applies "
                                    "to this trace."));
        AddToolTip(m_pTraceEdit->GetSpin(), tr("Increase or decrease the associated parameter."));
        AddToolTip(m_pTraceName, tr("Trace label"));
        auto* traceLabel = new QLabel(tr("Parent trace"), this);
        grid->addWidget(traceLabel, row, 0);
        grid->addWidget(m_pTraceEdit, row, 1);
        grid->addWidget(m_pTraceName, row, 2, 1, 2);
        m_Rows[kTraceItem] = {traceLabel, m_pTraceEdit, m_pTraceName};
        ++row;
    }
    if (s.m_HasDest) {
        QLabel* label = nullptr;
        // A destination of -1 is raised to 0 only to give the edit a valid start; the text is then
        // cleared.
        chanRow(m_pDestEdit, m_pDestCount, label, kDestItem, destText, std::max(0, s.m_DestChan));
        if (s.m_DestChan < 0) m_pDestEdit->clear();   // every channel holds events: none chosen yet
        AddToolTip(m_pDestEdit, tr("ID of destination channel into which events are written."));
        AddToolTip(m_pDestEdit->GetSpin(), tr("Adjust ID of destination event channel."));
        AddToolTip(m_pDestCount, tr("Shows number of events in selected channel."));
    }
    m_pLabelEdit = new QLineEdit(this);
    m_pDescriptionEdit = new QPlainTextEdit(this);
    m_pDescriptionEdit->setMaximumHeight(70);
    AddToolTip(m_pLabelEdit, tr("Show/edit event channel label."));
    AddToolTip(m_pDescriptionEdit, tr("Show/edit event channel description."));
    grid->addWidget(new QLabel(tr("Label"), this), row, 0);
    grid->addWidget(m_pLabelEdit, row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(tr("Description"), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_pDescriptionEdit, row, 1, 1, 3);
    ++row;
    if (s.m_HasAppendParams) {
        m_pAppendCheck = new QCheckBox(tr("Append params"), this);
        AddToolTip(m_pAppendCheck, tr("Append operation parameters to event channel description"));
        connect(m_pAppendCheck, &QCheckBox::clicked, this, [this] { UpdateData(true); });
        grid->addWidget(m_pAppendCheck, row, 1, 1, 3);
    }
    return grid;
}

void CEventBaseDlg::ShowItemRow(int item, bool show)
{
    auto it = m_Rows.find(item);
    // An item the settings don't offer has no entry, and the call does nothing.
    if (it == m_Rows.end()) return;
    for (QWidget* w : it->second) w->setVisible(show);
}

bool CEventBaseDlg::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    if (m_pCancelButton) AddToolTip(m_pCancelButton, tr("Abandon dialog entries and return."));
    ShowCounts();
    UpdateData(false);
    return true;
}

void CEventBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    CEventBaseSettings& s = *m_pSettings;
    const bool save = pDX->m_bSaveAndValidate;
    // On loading, -1 is passed to the edit as well, but values below -1 leave it unchanged. A null
    // edit means the settings don't offer that channel, and its stored value stays as it was.
    auto chan = [save](CEventChanEdit* e, int& value) {
        if (!e) return;
        if (save) value = e->GetChan();
        else if (value >= 0 || value == -1) e->SetChan(value, false);
    };
    chan(m_pSourceEdit, s.m_SourceChan);
    chan(m_pSecondEdit, s.m_SecondChan);
    if (m_pDestEdit) {
        // An empty destination edit is stored as -1, and -1 isn't written back to the edit, so a
        // blank field stays blank when values are saved and loaded again.
        if (save) s.m_DestChan = m_pDestEdit->text().isEmpty() ? -1 : m_pDestEdit->GetChan();
        else if (ValidEventChan(s.m_DestChan)) m_pDestEdit->SetChan(s.m_DestChan, false);
    }
    if (m_pListEdit) {
        if (save) s.m_SourceList = m_pListEdit->GetChanList();
        else m_pListEdit->SetChanList(s.m_SourceList, false);
    }
    if (m_pTraceEdit) {
        if (save) s.m_ParentTrace = m_pTraceEdit->GetTrace();
        else m_pTraceEdit->SetTrace(s.m_ParentTrace, false, false);
    }
    if (m_pLabelEdit) DDX_Text(pDX, m_pLabelEdit, s.m_Label);
    if (m_pDescriptionEdit) {
        if (save) s.m_Description = m_pDescriptionEdit->toPlainText().toStdString();
        else m_pDescriptionEdit->setPlainText(QString::fromStdString(s.m_Description));
    }
    if (m_pAppendCheck) DDX_Check(pDX, m_pAppendCheck, s.m_AppendParams);
}

bool CEventBaseDlg::ValidateChans()
{
    // The fields must be stored first, because the settings check their own stored channels and
    // not the edits.
    return UpdateData(true) && m_pSettings->ValidateChans();
}

bool CEventBaseDlg::IsDestChanLocked() const
{
    return m_pDoc && m_pSettings->IsDestChanLocked(*m_pDoc);
}

void CEventBaseDlg::accept()
{
    // The order matters: ValidateChans stores the typed destination, and the lock test then looks
    // at that channel in the settings.
    if (!ValidateChans() || IsDestChanLocked()) return;
    CBatchBaseDlg::accept();
}

void CEventBaseDlg::ShowCounts()
{
    auto show = [this](QLineEdit* item, CEventChanEdit* edit) {
        if (!item || !edit) return;
        const int c = edit->GetChan();
        // The count is left blank when there is no document or the channel is out of range, so it
        // can't be mistaken for a channel with 0 events.
        item->setText(m_pDoc && ValidEventChan(c) ? QString::number(m_pDoc->GetNumEvents(c)) : QString());
    };
    show(m_pSourceCount, m_pSourceEdit);
    show(m_pSecondCount, m_pSecondEdit);
    // A blank destination is handled before GetChan is called, so no count appears for a channel
    // nobody chose.
    if (m_pDestEdit && m_pDestEdit->text().isEmpty()) m_pDestCount->clear();
    else show(m_pDestCount, m_pDestEdit);
}

void CEventBaseDlg::TakeTextsFrom(int chan)
{
    if (!m_pDoc || !ValidEventChan(chan)) return;
    m_pSettings->m_Label = m_pDoc->GetEventChanName(chan);
    m_pSettings->m_Description = m_pDoc->GetEventChanDescription(chan);
}

// Writes just the two text edits. A full UpdateData(false) would also reset the other controls
// from the settings.
void CEventBaseDlg::ShowTexts()
{
    if (m_pLabelEdit) m_pLabelEdit->setText(QString::fromStdString(m_pSettings->m_Label));
    if (m_pDescriptionEdit) m_pDescriptionEdit->setPlainText(QString::fromStdString(m_pSettings->m_Description));
}

void CEventBaseDlg::InitFromDoc()
{
    CEventBaseSettings& s = *m_pSettings;
    // Takes the current entries into the settings first. The UpdateData(false) below rewrites all
    // the controls, and without this step it would bring back older channel choices; only the
    // parent trace and the texts are meant to come from the document.
    UpdateData(true);
    if (m_pDoc) {
        // The parent trace goes as far as this document's traces.
        if (m_pTraceEdit) m_pTraceEdit->SetMaxTrace(std::max(0, m_pDoc->GetNumTraces() - 1));
        if (m_pTraceEdit) {
            const int chan = m_pSourceEdit ? s.m_SourceChan : m_pDestEdit ? s.m_DestChan : s.m_SecondChan;
            if (ValidEventChan(chan)) s.m_ParentTrace = m_pDoc->GetEventChanParentTrace(chan);
        }
        TakeTextsFrom(m_pDestEdit ? s.m_DestChan : s.m_SourceChan);
    } else {
        s.m_Label.clear();
        s.m_Description.clear();
    }
    UpdateData(false);
    ShowCounts();
    EnableControls();
}

bool CEventBaseDlg::CheckChangeDoc()
{
    CDataDoc* active = GetActiveDataDoc();
    // The same document leaves the user's entries alone. If no document is active, InitFromDoc
    // empties the label, description and counts.
    if (active == m_pDoc) return false;
    SetDoc(active);
    InitFromDoc();
    return true;
}

// Handles a change in one of the single channel edits: the new channel goes into the settings,
// then the parent trace, texts and list that depend on it follow.
void CEventBaseDlg::OnEventChanChanged(int id, int chan)
{
    CEventBaseSettings& s = *m_pSettings;
    ShowCounts();
    if (id == kSourceItem) {
        s.m_SourceChan = chan;
        if (m_pTraceEdit && m_pDoc && ValidEventChan(chan)) {
            int trace = std::min(m_pDoc->GetEventChanParentTrace(chan), m_pDoc->GetNumTraces() - 1);
            m_pTraceEdit->SetTrace(trace, false, false);
        }
        // The texts belong to the destination when there is one, so a new source replaces them
        // only in dialogs without a destination.
        if (!m_pDestEdit) {
            TakeTextsFrom(chan);
            ShowTexts();
        }
    } else if (id == kSecondItem) {
        s.m_SecondChan = chan;
    } else if (id == kDestItem) {
        s.m_DestChan = chan;
        TakeTextsFrom(chan);
        ShowTexts();
        if (m_pTraceEdit && !m_pSourceEdit && m_pDoc && ValidEventChan(chan)) {
            // The destination guides the parent trace only when there is no source edit. With 3
            // traces, a channel whose parent trace is 5 shows trace 2; with no traces the result
            // is -1 and the trace edit is left alone.
            const int trace = std::min(m_pDoc->GetEventChanParentTrace(chan), m_pDoc->GetNumTraces() - 1);
            if (trace >= 0) m_pTraceEdit->SetTrace(trace, false, false);
        }
    }
    if (m_pListEdit) {
        // The first two list entries mirror the source and second source. If the list is {4, 7, 9}
        // and the source becomes 2, it turns into {2, 7, 9}. Entries the list doesn't have aren't
        // added here.
        std::vector<int> list = m_pListEdit->GetChanList();
        if (m_pSourceEdit && !list.empty()) list[0] = m_pSourceEdit->GetChan();
        if (m_pSecondEdit && list.size() > 1) list[1] = m_pSecondEdit->GetChan();
        m_pListEdit->SetChanList(list, false);
        s.m_SourceList = m_pListEdit->GetChanList();
    }
    EnableControls();
}

// The opposite direction: the list leads and the single edits follow. An empty list is refilled
// from those edits. A list of one sets the source and is completed with the second source, so {4}
// with second source 7 becomes {4, 7}. From two entries on, the first two go to the edits and the
// others exist only in the list.
void CEventBaseDlg::OnEventChanListChanged(int)
{
    std::vector<int> list = m_pListEdit->GetChanList();
    if (list.empty()) {
        if (m_pSourceEdit) list.push_back(m_pSourceEdit->GetChan());
        if (m_pSecondEdit) list.push_back(m_pSecondEdit->GetChan());
        if (!list.empty()) m_pListEdit->SetChanList(list, false);
    } else if (list.size() == 1) {
        if (m_pSourceEdit) m_pSourceEdit->SetChan(list[0], false);
        if (m_pSecondEdit) {
            list.push_back(m_pSecondEdit->GetChan());
            m_pListEdit->SetChanList(list, false);
        }
    } else {
        if (m_pSourceEdit) m_pSourceEdit->SetChan(list[0], false);
        if (m_pSecondEdit) m_pSecondEdit->SetChan(list[1], false);
    }
    // The edits were set without notification, so OnEventChanChanged doesn't store their channels;
    // that has to happen here, before the counts are shown.
    m_pSettings->m_SourceList = m_pListEdit->GetChanList();
    if (m_pSourceEdit) m_pSettings->m_SourceChan = m_pSourceEdit->GetChan();
    if (m_pSecondEdit) m_pSettings->m_SecondChan = m_pSecondEdit->GetChan();
    ShowCounts();
}

void CEventBaseDlg::SetSourceChan(int chan, bool notify)
{
    if (m_pSourceEdit) m_pSourceEdit->SetChan(chan, notify);
}

void CEventBaseDlg::SetDestChan(int chan, bool notify)
{
    if (m_pDestEdit) m_pDestEdit->SetChan(chan, notify);
}
