#pragma once
// The program-wide process-error text: operations of a batch run append their problems to it
// instead of stopping the run; the run takes them at the end and shows them together.
#include <string>

namespace numerics {

// The text, empty at start. Append one line per problem.
std::string& ProcessErrorText();
// The text, which is emptied.
std::string TakeProcessErrors();

}  // namespace numerics
