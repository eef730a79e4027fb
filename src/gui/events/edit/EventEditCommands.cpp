// The commands of event editing (event operations, their filter windows, channel show and hide): one
// row per command with its enabling rule, handler and, where needed, an update handler (see
// commands/CommandTable.h). A row without a handler shows its items disabled until its command is
// built.
//
// Event operations follow one of two patterns: the dialog runs modally and on OK the event-operation
// runner applies it to the document or the batch files (RunEventDialog); the time and value filters
// open a new window of their kind, which acts through Apply while the command stays disabled.
#include "events/edit/EventEditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <functional>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/edit/EventChanMap.h"
#include "events/edit/EventChanProps.h"
#include "events/edit/EventChannelSaveWaveform.h"
#include "events/edit/EventEditColours.h"
#include "events/edit/EventEditSingle.h"
#include "events/edit/EventHideShow999.h"
#include "events/edit/EventMap999.h"
#include "events/edit/EventProps.h"
#include "events/edit/EventReorder.h"
#include "events/edit/EventWaveformExport.h"
#include "events/edit/ScanEditTags.h"
#include "events/edit/SingleEventEdit.h"
#include "events/edit/SetEventCol.h"
#include "events/edit/ShowHideEvents.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "events/edit/ConvertMarkerToEvent.h"
#include "events/edit/EventAdjustTimes.h"
#include "events/edit/EventAlign.h"
#include "events/edit/EventDataAssoc.h"
#include "events/edit/EventDelList.h"
#include "events/edit/EventDialogRun.h"
#include "events/edit/EventDuration.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventFreqFilter.h"
#include "events/edit/EventFromLabel.h"
#include "events/edit/EventInsertRandomPointProcess.h"
#include "events/edit/EventLabelFilter.h"
#include "events/edit/EventLogic.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventMergeOverlap.h"
#include "events/edit/EventPointProcessSettings.h"
#include "events/edit/EventShuffleResample.h"
#include "events/edit/EventTimeFilter.h"
#include "events/edit/EventValueFilter.h"
#include "events/edit/MakePointProcess.h"
#include "events/edit/PCANipals.h"
#include "events/edit/MergeEventChannels.h"

namespace {

// E: the dialog of type T, made with args, run modally on the active document.
template <typename T, typename... Args> SCommand::Handler EventDialogCommand(Args... args)
{
    return [args...](SCommandContext& c) {
        T dlg(args..., c.host.MainWindow());
        RunEventDialog(dlg, c.Doc());
    };
}

// A filter window of type T on the active document (a new one: the row keeps the command greyed
// while one is open).
template <typename T>
SCommand::Handler FilterWindowCommand()
{
    return [](SCommandContext& c) {
        CDataDoc* doc = c.doc;
        c.OpenWindow([doc]() -> QWidget* {
            auto* dlg = new T;
            dlg->UseDocument(doc);
            return dlg;
        });
    };
}

SCommand::Handler LogicCommand(int mode) { return EventDialogCommand<CEventLogic>(mode); }

// The intervals of a channel shuffled or resampled (in place when source and destination agree).
void OnEventShuffleResample(SCommandContext& c)
{
    CEventShuffleResample dlg(c.host.MainWindow());
    dlg.UseDocument(&c.Doc());
    if (dlg.DoModal() != IDOK) return;
    ShuffleResampleEvents(c.Doc(), dlg.Settings());
}

// The active main view when it shows the command's document, else null.
CSkelmora* ViewOfDoc(SCommandContext& c)
{
    auto* view = dynamic_cast<CSkelmora*>(c.host.ActiveMainView());
    return view && view->GetDocument() == c.doc ? view : nullptr;
}

void OnEditSingleEvent(SCommandContext& c)
{
    CSkelmora* view = ViewOfDoc(c);
    const int first = std::max(0, c.Doc().EventChans().GetFirstUsedEventChan());
    c.OpenWindow([view, first]() -> QWidget* {
        auto* w = new CEventEditSingle;
        w->InitEv(view, first, 0);
        return w;
    });
}

void OnInsertManualEvent(SCommandContext& c)
{
    CEventProps dlg(c.host.MainWindow());
    dlg.m_MinDuration = c.Doc().GetSampleIntervalF();
    if (dlg.DoModal() != IDOK) return;
    AddSingleEvent(c.Doc(), dlg.GetEvent());
}

void OnEditByColour(SCommandContext& c)
{
    CEventEditColours dlg(c.doc, c.host.MainWindow());
    dlg.DoModal();
}

void OnScanEditTags(SCommandContext& c)
{
    CSkelmora* view = ViewOfDoc(c);
    if (!view) return;
    CScanEditTags dlg(view, c.host.MainWindow());
    dlg.DoModal();
}

void OnColoursFromTime(SCommandContext& c)
{
    CSetEventCol dlg(c.doc, c.host.MainWindow());
    if (dlg.DoModal() != IDOK) return;
    cEventColourFromTime s;
    s.target = dlg.GetTargetChan();
    s.marker = dlg.GetMarkerChan();
    s.mode = dlg.m_Mode;
    s.first = dlg.m_First;
    s.last = dlg.m_Last;
    s.colour = dlg.m_Colour;
    if (CSkelmora* view = ViewOfDoc(c)) {
        s.viewStart = view->GetStartTime();
        s.viewEnd = view->GetEndTime();
    }
    SetEventColoursFromTime(c.Doc(), s);
}

void OnReorderChannels(SCommandContext& c)
{
    CEventReorder dlg(c.host.MainWindow());
    if (dlg.DoModal() != IDOK) return;
    ReorderEventChans(c.Doc(), dlg.GetChanList(), dlg.GetStartChan());
}

void OnMapEdit(SCommandContext& c)
{
    const bool letters = EventChansAsLetters();
    if (letters) {
        Host().MessageBox(kMapModeNoteText, MB_OK | MB_ICONINFORMATION);
        EventChannelNumber = 999;
    }
    CEventMap999 dlg(c.doc, c.host.MainWindow());
    dlg.DoModal();
    if (letters && EventChansFitLetters(c.Doc())) EventChannelNumber = 26;
    c.Doc().UpdateAllViews();
}

void OnHideShowChannels(SCommandContext& c)
{
    if (EventChansAsLetters()) {
        CShowHideEvents dlg(c.doc, c.host.MainWindow());
        if (dlg.DoModal() != IDOK) return;
    } else {
        CEventHideShow999 dlg(c.doc, c.host.MainWindow());
        dlg.DoModal();
    }
    c.Doc().UpdateAllViews();
}

void OnSaveEventWaveforms(SCommandContext& c)
{
    CEventChannelSaveWaveform dlg(c.host.MainWindow());
    dlg.m_Settings.chan = std::max(0, c.Doc().EventChans().GetFirstUsedEventChan());
    if (dlg.DoModal() != IDOK) return;
    const cEventWaveformSettings& s = dlg.m_Settings;
    if (!CheckEventWaveformExport(c.Doc(), s)) return;
    if (s.toFile) {
        FileDialogSpec spec;
        spec.filter = "text (.txt)|*.txt|all files|*.*||";
        spec.defaultExt = "txt";
        const std::optional<std::string> path = Host().ChooseSaveFile(spec);
        if (!path) return;
        WriteEventWaveformFile(c.Doc(), s, *path);
        return;
    }
    QApplication::clipboard()->setText(QString::fromStdString(MakeEventWaveformText(c.Doc(), s)));
}

}  // namespace

void RegisterEventEditCommands(CCommandTable& table)
{
    using R = ECommandRule;
    InstallPCANipalsRequests();
    table.Add({
        {ID_EVENT_DELETE_CHANNEL_LIST, R::Events, EventDialogCommand<CEventDelList>()},
        {ID_EVENT_MERGE_CHANNELS, R::UsedGt1, EventDialogCommand<CMergeEventChannels>()},
        {ID_EVENT_MERGE_OVERLAPPING, R::Events, EventDialogCommand<CEventMergeOverlap>()},
        {ID_EVENT_LOGIC_AND, R::Events, LogicCommand(CEventLogicSettings::kAnd)},
        {ID_EVENT_LOGIC_OR, R::Events, LogicCommand(CEventLogicSettings::kOr)},
        {ID_EVENT_LOGIC_XOR, R::Events, LogicCommand(CEventLogicSettings::kXor)},
        {ID_EVENT_LOGIC_EQUALS, R::Events, LogicCommand(CEventLogicSettings::kEquals)},
        {ID_EVENT_LOGIC_NOT, R::Events, LogicCommand(CEventLogicSettings::kNot)},
        {ID_EVENT_LOGIC_AND_NOT, R::Events, LogicCommand(CEventLogicSettings::kAndNot)},
        // Filters: new windows of their kind, disabled while one is open.
        SCommand(ID_EVENT_TIME_FILTER, R::Document, FilterWindowCommand<CEventTimeFilter>())
            .Window(kEventTimeFilter, EWindowRule::DisabledWhileOpen),
        SCommand(ID_EVENT_VALUE_FILTER, R::Document, FilterWindowCommand<CEventValueFilter>())
            .Window(kEventValueFilter, EWindowRule::DisabledWhileOpen),
        SCommand(ID_EVENT_FREQ_FILTER, R::Document, FilterWindowCommand<CEventFreqFilter>())
            .Window(kEventFreqFilter, EWindowRule::DisabledWhileOpen),
        {ID_EVENT_LABEL_FILTER, R::Events, EventDialogCommand<CEventLabelFilter>()},
        // Timing and the rest.
        {ID_EVENT_ADJUST_TIMES, R::Events, EventDialogCommand<CEventAdjustTimes>()},
        {ID_EVENT_MAKE_POINT_PROCESS, R::Events, EventDialogCommand<CMakePointProcess>()},
        {ID_EVENT_INSERT_POINT_PROCESS, R::Document, EventDialogCommand<CEventInsertRandomPointProcess>()},
        {ID_EVENT_SHUFFLE_INTERVALS, R::Events, OnEventShuffleResample},
        {ID_EVENT_SET_DURATION, R::Events,
         [](SCommandContext& c) {
             CEventDuration dlg(c.host.MainWindow());
             dlg.Settings().m_Duration = 10.0f;   // the command's preset: 10 ms, S.D. 0
             dlg.Settings().m_SD = 0.0f;
             RunEventDialog(dlg, c.Doc());
         }},
        {ID_EVENT_ALIGN, R::Events, EventDialogCommand<CEventAlign>()},
        {ID_EVENT_SET_PARENT_TRACE, R::Events, EventDialogCommand<CEventDataAssoc>()},
        {ID_EVENT_FROM_LABEL_TEXT, R::Events, EventDialogCommand<CEventFromLabel>()},
        {ID_EVENT_HIDE_SHOW_CHANNELS, R::Events, OnHideShowChannels},
        // The editor of one event, the channel windows and the channel-wide edits.
        SCommand(ID_EVENT_EDIT_SINGLE, R::Events, OnEditSingleEvent).Window(kEventEditSingle, EWindowRule::RaisesOpen),
        SCommand(ID_EVENT_CHAN_PROPERTIES, R::Document,
                 [](SCommandContext& c) { c.OpenWindow([] { return new CEventChanProps; }); })
            .Window(kEventChanProps, EWindowRule::RaisesOpen),
        {ID_EVENT_INSERT_MANUAL, R::Document, OnInsertManualEvent},
        {ID_EVENT_EDIT_BY_COLOUR, R::Events, OnEditByColour},
        {ID_EVENT_SCAN_EDIT_TAGS, R::Events, OnScanEditTags},
        {ID_EVENT_COLOURS_FROM_TIME, R::Events, OnColoursFromTime},
        {ID_EVENT_REORDER_COMPACT, R::Events, OnReorderChannels},
        {ID_EVENT_MAP_EDIT, R::Events, OnMapEdit},
        {ID_EVENT_SAVE_WAVEFORMS, R::EventsInUse, OnSaveEventWaveforms},
        {ID_MARKERS_TO_EVENTS, R::Markers, EventDialogCommand<CConvertMarkerToEvent>()},
    });
}
