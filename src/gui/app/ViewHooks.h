#pragma once
// Joins the main trace view to the shell: its status texts go to pane 1 of the main frame, its
// Select Axes command uses the shell's axis-selection dialog, and the edits that pass keys on to the
// active view find it. Done once at start-up (the view's commands are in the command list).
void JoinViewToShell();
