#pragma once
// Shows the process-error text that batch runs and quiet opens collect (numerics/ProcessErrors.h):
// non-empty, in the "Process errors" report, and empties it; an empty text shows nothing.
void ShowProcessErrors();
