// The document model's own commands: event channel files and clipboard, trace paste, channel editing,
// episodes, the event waveform export and the document changes that need no other subsystem: one row
// per command with its enabling rule, handler and, where needed, an update handler (see
// commands/CommandTable.h). A row without a handler shows its items disabled until its command is
// built.
#include "app/DocCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <optional>

#include "app/Globals.h"
#include "app/MainFrame.h"
#include "app/Shell.h"
#include "app/Skelmora32App.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/edit/EventPartition.h"
#include "events/edit/MarkGapsNoGaps.h"
#include "events/edit/EventSelList.h"
#include "events/edit/SetEvChan.h"
#include "kit/ClipboardData.h"
#include "kit/EventChanEdit.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "view/AddInDialogs.h"
#include "view/Skelmora.h"

namespace {

constexpr const char* kNoEventsInChannel = "There are no events in the selected event channel.";   // string 137
constexpr const char* kEventFileFilter = "event (*.skmr-evt)|*.skmr-evt||";
constexpr const char* kTextFilter = "text (.txt)|*.txt|all files|*.*||";

// The channel chosen in the Set Event Channel dialog (CurrentEventChan), or none on Cancel.
std::optional<int> AskChannel(SCommandContext& c, const char* prompt, int count = CSetEvChan::kNoCount)
{
    CSetEvChan dlg(c.host.MainWindow());
    dlg.SetPrompt(QString::fromUtf8(prompt));
    dlg.SetCount(count);
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return CurrentEventChan;
}

// After a change of event channels: the analysis windows follow, then every view of the document.
void EventChannelsChanged(SCommandContext& c, const std::string& history)
{
    CDataDoc& doc = c.Doc();
    if (!history.empty()) doc.AppendHistory(MakeLogStartText() + history);
    doc.SetModifiedFlag(true);
    if (auto* view = qobject_cast<CSkelmora*>(c.host.ActiveMainView())) view->UpdateEventWindows();
    doc.UpdateAllViews(0);
}

std::optional<std::string> AskOpenFile(const char* title, const char* filter, const char* defaultExt)
{
    FileDialogSpec spec;
    spec.title = title;
    spec.filter = filter;
    spec.defaultExt = defaultExt;
    const auto files = Host().ChooseOpenFiles(spec);
    if (!files || files->empty()) return std::nullopt;
    return files->front();
}

// Add ins > Font: the font and colour of scale bars. The chosen pair becomes the one every new bar
// takes, and every bar of the document, the scope view's included, takes it now.
void OnScaleBarFont(SCommandContext& c)
{
    CMainFrame* frame = CShell::Current() ? CShell::Current()->MainFrame() : nullptr;
    if (!frame) return;
    LOGFONTW font = frame->m_ScaleBarFont;
    COLORREF colour = frame->m_ScaleBarFontColour;
    if (!ChooseMarkFont(c.host.MainWindow(), font, colour)) return;
    frame->m_ScaleBarFont = font;
    frame->m_ScaleBarFontColour = colour;
    CDataDoc& doc = c.Doc();
    bool changed = false;
    for (bool scope : {false, true}) {
        if (cHorzScaleBar* bar = doc.GetHorzScaleBar(scope)) {
            bar->m_Font = font;
            bar->m_Colour = colour;
            changed = true;
        }
        for (int i = 0; i < doc.GetNumVertScaleBars(scope); ++i) {
            cVertScaleBar* bar = doc.GetVertScaleBar(i, scope);
            bar->m_Font = font;
            bar->m_Colour = colour;
            changed = true;
        }
    }
    // The bars are stored with the document, so a change of theirs is saved with it.
    if (changed) doc.SetModifiedFlag(true);
    doc.UpdateAllViews(0);
}

// ---- Event channel files ----

void OnEventFileSave(SCommandContext& c)
{
    const std::optional<int> chan = AskChannel(c, "Specify event channel to save");
    if (!chan) return;
    FileDialogSpec spec;
    spec.title = "Save event file";
    spec.filter = kEventFileFilter;
    spec.defaultExt = "skmr-evt";
    const std::optional<std::string> path = Host().ChooseSaveFile(spec);
    if (path) c.Doc().EventChans().SaveEventChannelFile(*path, *chan);
}

void OnEventFileLoad(SCommandContext& c)
{
    const std::optional<std::string> path =
        AskOpenFile("", "event (.skmr-evt)|*.skmr-evt|all files|*.*||", "skmr-evt");
    if (!path) return;
    CDataDoc& doc = c.Doc();
    std::unique_ptr<CEventChan> loaded;
    try {
        loaded = doc.EventChans().LoadEventChannelFile(*path);
    } catch (const CArchiveException& e) {   // a damaged file changes nothing
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        return;
    }
    if (!loaded) return;
    const int free = doc.EventChans().GetFirstFreeEventChan();
    CurrentEventChan = free < 0 ? 0 : free;
    const std::optional<int> target = AskChannel(c, "Specify channel to receive events", loaded->GetNumEvents());
    if (!target) return;
    const std::string history = doc.EventChans().ApplyLoadedEventChannel(*target, *loaded, *path);
    if (!history.empty()) EventChannelsChanged(c, history);
}

void OnEventFileImport(SCommandContext& c)
{
    const std::optional<std::string> path = AskOpenFile("", kTextFilter, "txt");
    if (!path) return;
    const std::string history = c.Doc().EventChans().ImportEventsFromTextFile(*path);
    if (!history.empty()) EventChannelsChanged(c, history);
}

// The channel to export or copy as text, holding events; none after Cancel or string 137.
std::optional<int> AskChannelWithEvents(SCommandContext& c)
{
    const std::optional<int> chan = AskChannel(c, "Specify channel to save");
    if (!chan) return std::nullopt;
    if (c.Doc().GetNumEvents(*chan) == 0) {
        Host().MessageBox(kNoEventsInChannel, MB_OK);
        return std::nullopt;
    }
    return chan;
}

void OnEventFileExport(SCommandContext& c)
{
    const std::optional<int> chan = AskChannelWithEvents(c);
    if (!chan) return;
    FileDialogSpec spec;
    spec.filter = kTextFilter;
    spec.defaultExt = "txt";
    const std::optional<std::string> path = Host().ChooseSaveFile(spec);
    if (path) c.Doc().EventChans().ExportEventChanText(*chan, *path);
}

void OnImportPartitionFile(SCommandContext& c)
{
    const std::optional<std::string> path =
        AskOpenFile("Open event partition file", "text files (*.txt)|*.txt|All Files (*.*)|*.*||", "");
    if (!path) return;
    CEventChanSet& chans = c.Doc().EventChans();
    std::vector<int> values;
    if (!chans.ReadPartitionFile(*path, values)) return;
    const int maxValue = std::max(0, *std::max_element(values.begin(), values.end()));
    const int start = chans.GetPartitionRunStart(maxValue);
    if (start < 0) return;
    CEventPartition dlg(c.host.MainWindow());
    dlg.m_NumPartitionChans = maxValue;
    dlg.m_FileCount = int(values.size());
    dlg.m_FirstChan = start;
    dlg.m_LastChan = std::max(start, start + maxValue - 1);
    dlg.m_SourceChan = 0;
    if (dlg.DoModal() != IDOK) return;
    chans.ApplyPartitionValues(dlg.SourceEdit()->GetChan(), values, start);
    EventChannelsChanged(c, {});
}

// Mark data gaps / no gaps: valid data into the first free channel, gaps into the next, by default.
void OnMarkGapsNoGaps(SCommandContext& c)
{
    CDataDoc& doc = c.Doc();
    CMarkGapsNoGaps dlg(c.host.MainWindow());
    const int free = doc.EventChans().GetFirstFreeEventChan();
    dlg.m_Settings.m_NoGaps = 1;
    dlg.m_Settings.m_NoGapsChan = std::max(0, free);
    dlg.m_Settings.m_GapsChan = std::min(std::max(0, free) + 1, kMaxEventChans - 1);
    if (dlg.DoModal() != IDOK) return;
    if (!MarkGapsNoGaps(doc, dlg.m_Settings)) return;
    doc.AppendHistory(dlg.m_Settings.GetLogHeader());
    EventChannelsChanged(c, {});
}

// ---- The event clipboard ----

void OnCopyEventChans(SCommandContext& c)
{
    CEventSelList dlg(c.host.MainWindow());
    dlg.SetPrompt(QStringLiteral("Enter list of event channels to copy to clipboard"));
    dlg.SetBatchBoxEnabled(0);
    if (dlg.DoModal() != IDOK) return;
    const std::vector<std::uint8_t> block = c.Doc().EventChans().CopyEventChannelsBinary(dlg.GetChanList());
    const QByteArray bytes(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    if (!SetClipboardBlock(QString::fromLatin1(CSkelmora32App::kEventChansFormat), bytes))
        Host().MessageBox("Unable to open the clipboard", MB_OK);   // string 930
}

void OnCopyEventChanText(SCommandContext& c)
{
    const std::optional<int> chan = AskChannelWithEvents(c);
    if (!chan) return;
    QApplication::clipboard()->setText(QString::fromStdString(c.Doc().EventChans().GetEventChanAsText(*chan)));
}

void OnPasteEventChans(SCommandContext& c)
{
    CEventChanSet& chans = c.Doc().EventChans();
    QByteArray block;
    if (GetClipboardBlock(QString::fromLatin1(CSkelmora32App::kEventChansFormat), block)) {
        const std::string history =
            chans.PasteEventChannelsBinary(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()));
        if (!history.empty()) EventChannelsChanged(c, history);
        return;
    }
    // Otherwise the clipboard's text, one event a line, into the first empty channel.
    QString text;
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox(text.toStdString(), MB_ICONEXCLAMATION);
        return;
    }
    if (chans.PasteEventsFromText(text.toStdString()) >= 0) EventChannelsChanged(c, {});
}

// ---- Document changes ----

void OnMakeEpisodic(SCommandContext& c)
{
    CDataDoc& doc = c.Doc();
    // Episodes start at the events of channel a, the first of them at the start of the recording.
    if (doc.GetNumEvents(0) == 0 || doc.GetEventStart(0, 0) != 0) {
        Host().MessageBox("Episodic data expects events in channel 'a' to mark episode boundaries.\nYou need a "
                          "channel a event at the start of the recording.",
                          MB_ICONEXCLAMATION);
        return;
    }
    doc.SetEpisodic(1);
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(1);
}

void OnMakeNonEpisodic(SCommandContext& c)
{
    c.Doc().SetEpisodic(0);
    c.Doc().SetModifiedFlag(true);
    c.Doc().UpdateAllViews(1);
}

SCommand LineWidthCommand(int id, int width)
{
    return SCommand(
        id, ECommandRule::Document,
        [width](SCommandContext& c) {
            c.Doc().SetAllLineWidths(width);
            c.Doc().SetModifiedFlag(true);
            c.Doc().UpdateAllViews(0);
        },
        [width](SCommandContext& c, QAction& a) {
            const bool all = c.Doc().GetCommonLineWidth() == width;
            a.setCheckable(true);
            a.setChecked(all);
            a.setEnabled(!all);
        });
}

void ShowAllEventChannels(SCommandContext& c, int shown)
{
    CDataDoc& doc = c.Doc();
    const int n = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int chan = 0; chan < n; ++chan) doc.SetEventChanShown(chan, shown);
    doc.UpdateAllViews(0);
}

} // namespace

void RegisterDocCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        // Edit > Copy and Paste.
        {ID_EDIT_COPY_EVENT_CHANS, R::Events, OnCopyEventChans},
        {ID_EDIT_COPY_EVENT_CHAN_TEXT, R::Events, OnCopyEventChanText},
        {ID_EDIT_PASTE_EVENT_CHANS, R::FreeChannel, OnPasteEventChans},
        // Event channel files.
        {ID_EVENT_FILE_IMPORT, R::FreeChannel, OnEventFileImport},
        {ID_EVENT_FILE_EXPORT, R::Events, OnEventFileExport},
        {ID_EVENT_FILE_LOAD, R::Document, OnEventFileLoad},
        {ID_EVENT_FILE_SAVE, R::Events, OnEventFileSave},
        {ID_EVENT_IMPORT_PARTITION, R::Events, OnImportPartitionFile},
        {ID_MARK_GAPS, R::GapsData, OnMarkGapsNoGaps},
        // Channel editing.
        SCommand(ID_EVENT_HIDE_ALL_CHANNELS, R::Document, [](SCommandContext& c) { ShowAllEventChannels(c, 0); })
            .FromCodeOnly(),
        SCommand(ID_EVENT_SHOW_ALL_CHANNELS, R::Document, [](SCommandContext& c) { ShowAllEventChannels(c, 1); })
            .FromCodeOnly(),
        // Episodes.
        {ID_EPISODES_MAKE_EPISODIC, R::NotEpisodic, OnMakeEpisodic},
        {ID_EPISODES_MAKE_NON_EPISODIC, R::Episodic, OnMakeNonEpisodic},
        // Traces > Line width: checked (and disabled) when every trace has that width; "variable" has no
        // command of its own and is checked when the widths differ.
        LineWidthCommand(ID_LINE_WIDTH_1, 1),
        LineWidthCommand(ID_LINE_WIDTH_2, 2),
        LineWidthCommand(ID_LINE_WIDTH_3, 3),
        LineWidthCommand(ID_LINE_WIDTH_4, 4),
        {ID_LINE_WIDTH_VARIABLE, R::Document, {},
         [](SCommandContext& c, QAction& a) {
             a.setCheckable(true);
             a.setChecked(c.Doc().GetCommonLineWidth() < 0);
         }},
        // Add ins: the locks that keep markers and annotations from being dragged or edited.
        {ID_MARKERS_LOCK, R::Document,
         [](SCommandContext& c) {
             c.Doc().SetMarkersLocked(!c.Doc().AreMarkersLocked());
             c.Doc().SetModifiedFlag(true);
         },
         [](SCommandContext& c, QAction& a) {
             a.setCheckable(true);
             a.setChecked(c.Doc().AreMarkersLocked());
         }},
        {ID_ADDINS_FONT, R::Document, OnScaleBarFont},
        {ID_ANNOTATIONS_LOCK, R::Document,
         [](SCommandContext& c) {
             c.Doc().SetAnnotationsLocked(!c.Doc().AreAnnotationsLocked());
             c.Doc().SetModifiedFlag(true);
         },
         [](SCommandContext& c, QAction& a) {
             a.setCheckable(true);
             a.setChecked(c.Doc().AreAnnotationsLocked());
         }},
    });
}
