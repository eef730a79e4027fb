#pragma once
// The program-wide process-error text: operations of a batch run append their problems to it
// instead of stopping the run; the run shows them together at the end.
#include <string>

namespace numerics {

// The text, empty at start. Append one line per problem.
std::string& ProcessErrorText();
// Shows a non-empty text in the "Process errors" report and empties it; an empty text shows nothing.
void ShowProcessErrors();

}  // namespace numerics
