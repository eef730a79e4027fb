#pragma once
// The program-wide process-error text: operations of a batch run append their problems to it
// instead of stopping the run; the run takes them at the end and shows them together.
#include <string>

namespace numerics {

// The text, empty at start. Append one line per problem. On a thread inside a CProcessErrorCapture,
// that capture's text.
std::string& ProcessErrorText();
// The text, which is emptied.
std::string TakeProcessErrors();

// For its lifetime, the calling thread's process errors go into text (a worker's share of a batch,
// joined to the program's text in file order afterwards).
class CProcessErrorCapture {
public:
    explicit CProcessErrorCapture(std::string& text);
    ~CProcessErrorCapture();
    CProcessErrorCapture(const CProcessErrorCapture&) = delete;
    CProcessErrorCapture& operator=(const CProcessErrorCapture&) = delete;

private:
    std::string* m_Previous;
};

}  // namespace numerics
