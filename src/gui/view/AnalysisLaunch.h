#pragma once
// The trace view's commands that open the analysis windows and dialogs of other subsystems.
//
// Modeless windows follow the active view and exist at most once each: the command opens the window
// of its kind when none is open (kept in the frame's slot, CCommandHost::RunModelessWindow), else
// restores it when minimised or raises it. The matrix and cycle views are bound to the launching
// view; the others find the active view themselves. Modal dialogs run once per command.
//
// The windows and dialogs belong to later subsystems, whose libraries build on the view's: each
// installs its maker at start-up, for instance (in its own gui folder, called from the program's
// registration of its commands):
//
//     SetAnalysisWindowFactory(kDrawStack, [](CSkelmora& view) -> QWidget* { return new CDrawStack(...); });
//     SetAnalysisDialogRunner(ID_LAUNCH_SPECTROGRAM, [](CSkelmora& view) { CSonogram dlg(view.window()); ... });
//
// A command whose maker is not installed stays disabled.
#include <QWidget>
#include <functional>

#include "commands/OwnedWindows.h"

class CCommandTable;
class CSkelmora;

using AnalysisWindowFactory = std::function<QWidget*(CSkelmora& launchingView)>;
using AnalysisDialogRunner = std::function<void(CSkelmora& view)>;

// Installs (or, with an empty function, removes) the maker of a kind of window or of a dialog.
void SetAnalysisWindowFactory(EOwnedWnd slot, AnalysisWindowFactory factory);
void SetAnalysisDialogRunner(int commandId, AnalysisDialogRunner runner);
bool HasAnalysisWindowFactory(EOwnedWnd slot);
bool HasAnalysisDialogRunner(int commandId);

// The slot of a modeless launch command, kNoOwnedWnd for the modal ones and other ids.
EOwnedWnd AnalysisLaunchSlot(int commandId);

// Registers the launch commands (the program's command list calls it once).
void RegisterAnalysisLaunchCommands(CCommandTable& table);
