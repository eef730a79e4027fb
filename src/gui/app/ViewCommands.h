#pragma once
// Joins the main trace view to the shell: its commands act on the active view (with the view's own
// update rules), its status texts go to pane 1 of the main frame, and its Select Axes command uses
// the shell's axis-selection dialog. Done once per shell, when the first view is made.
class CShell;

void BindViewCommands(CShell& shell);
