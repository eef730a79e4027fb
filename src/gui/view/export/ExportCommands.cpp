/*
 * Connects the view's export, copy, size and sound commands to free functions that take a view.
 * RegisterViewExportCommands fills the command table with an id, a rule, a handler and an update
 * function per row. Handler and update function each ask for the active view anew when they are
 * called, so nothing here keeps a pointer to a view between calls.
 */
#include "view/export/ExportCommands.h"

#include <QAction>

#include "commands/CommandTable.h"
#include "view/Skelmora.h"
#include "view/export/SkelmoraExport.h"

namespace {

using ViewAction = void (*)(CSkelmora&);

// The lambda stores just the function pointer; the view is looked up when the command runs, and
// without an active view the command does nothing.
SCommand::Handler OnActiveView(ViewAction act)
{
    return [act](SCommandContext&) {
        if (CSkelmora* view = GetActiveSkelmora()) act(*view);
    };
}

// Enabled while the active window is a main trace view (and, for the sound, by the playing state).
void UpdateNeedsView(SCommandContext&, QAction& action)
{
    // This only switches the action off; with a view present the state it already had stays as it
    // was.
    if (!GetActiveSkelmora()) action.setEnabled(false);
}
void UpdateSoundPlay(SCommandContext&, QAction& action)
{
    const CSkelmora* view = GetActiveSkelmora();
    // Unlike UpdateNeedsView this sets the state both ways, and the null test must come first
    // because CanPlaySound takes a reference.
    action.setEnabled(view && CanPlaySound(*view));
}
void UpdateSoundStop(SCommandContext&, QAction& action)
{
    const CSkelmora* view = GetActiveSkelmora();
    action.setEnabled(view && IsSoundPlaying(*view));
}

} // namespace

void RegisterViewExportCommands(CCommandTable& table)
{
    using R = ECommandRule;
    // ID_WRITE_METAFILE and ID_SAVE_VIEW_EMF share one handler, so a change to OnWriteMetafile
    // affects both commands.
    table.Add({
        {ID_WRITE_EPS_OR_SVG, R::Document, OnActiveView(OnWriteEpsOrSvg), UpdateNeedsView},
        {ID_WRITE_HPGL, R::Document, OnActiveView(OnWriteHpgl), UpdateNeedsView},
        {ID_WRITE_METAFILE, R::Document, OnActiveView(OnWriteMetafile), UpdateNeedsView},
        {ID_SAVE_VIEW_EMF, R::Document, OnActiveView(OnWriteMetafile), UpdateNeedsView},
        {ID_SAVE_VIEW_PNG, R::Document, OnActiveView(OnSaveViewPng), UpdateNeedsView},
        {ID_SAVE_VIEW_TEXT, R::Document, OnActiveView(OnSaveViewText), UpdateNeedsView},
        {ID_EDIT_COPY_VIEW, R::Document, OnActiveView(OnCopyViewBitmap), UpdateNeedsView},
        {ID_COPY_VIEW_METAFILE, R::Document, OnActiveView(OnCopyViewMetafile), UpdateNeedsView},
        {ID_EDIT_COPY_TEXT, R::Document, OnActiveView(OnEditCopyText), UpdateNeedsView},
        {ID_VIEW_SET_SIZE, R::Document, OnActiveView(OnViewSetSize), UpdateNeedsView},
        {ID_WRITE_VIDEO, R::Document, OnActiveView(OnWriteVideo), UpdateNeedsView},
        {ID_WRITE_WAV, R::Document, OnActiveView(OnWriteWav), UpdateNeedsView},
        {ID_SOUND_PLAY, R::Document, OnActiveView(OnSoundPlay), UpdateSoundPlay},
        {ID_SOUND_PLAY_5K, R::Document, OnActiveView(OnSoundPlay5k), UpdateSoundPlay},
        {ID_SOUND_PLAY_11K, R::Document, OnActiveView(OnSoundPlay11k), UpdateSoundPlay},
        {ID_SOUND_STOP, R::Document, OnActiveView(OnSoundStop), UpdateSoundStop},
    });
}
