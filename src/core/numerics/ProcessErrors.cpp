#include "numerics/ProcessErrors.h"

#include "platform/Host.h"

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
    Host().MessageBox(text, MB_OK, "Process errors");
    text.clear();
}
