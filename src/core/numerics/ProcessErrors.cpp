#include "numerics/ProcessErrors.h"

#include "platform/Host.h"

namespace numerics {

std::string& ProcessErrorText()
{
    static std::string text;
    return text;
}

void ShowProcessErrors()
{
    std::string& text = ProcessErrorText();
    if (text.empty())
        return;
    Host().ShowReport("Process errors", text);
    text.clear();
}

}  // namespace numerics
