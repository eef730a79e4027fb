// The document model's own commands: event channel files and clipboard, trace paste, channel editing,
// episodes, the event waveform export and the document changes that need no other subsystem: one row
// per command with its enabling rule, handler and, where needed, an update handler (see
// commands/CommandTable.h). A row without a handler shows its items disabled until its command is
// built.
#include "app/DocCommands.h"

#include "commands/CommandTable.h"

void RegisterDocCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        // Edit > Copy and Paste.
        {ID_EDIT_COPY_EVENT_CHANS, R::Events},
        {ID_EDIT_COPY_EVENT_CHAN_TEXT, R::Events},
        {ID_EDIT_PASTE_EVENT_CHANS, R::FreeChannel},
        {ID_EDIT_PASTE_TRACE_CONTIGUOUS, R::PasteText},
        {ID_EDIT_PASTE_TRACE_SPARSE, R::PasteText},
        // Event channel files.
        {ID_EVENT_FILE_IMPORT, R::FreeChannel},
        {ID_EVENT_FILE_EXPORT, R::Events},
        {ID_EVENT_FILE_SAVE, R::Events},
        {ID_EVENT_IMPORT_PARTITION, R::Events},
        // Channel editing.
        {ID_EVENT_SHUFFLE_INTERVALS, R::Events},
        {ID_EVENT_COLOURS_FROM_TIME, R::Events},
        {ID_EVENT_REORDER_COMPACT, R::Events},
        {ID_EVENT_MAP_EDIT, R::Events},
        {ID_EVENT_SAVE_WAVEFORMS, R::EventsInUse},
        // Episodes.
        {ID_EPISODES_MAKE_EPISODIC, R::NotEpisodic},
        {ID_EPISODES_MAKE_NON_EPISODIC, R::Episodic},
    });
}
