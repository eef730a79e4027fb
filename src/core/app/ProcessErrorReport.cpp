#include "app/ProcessErrorReport.h"

#include <string>

#include "numerics/ProcessErrors.h"
#include "platform/Host.h"

void ShowProcessErrors()
{
    const std::string text = numerics::TakeProcessErrors();
    if (!text.empty()) Host().ShowReport("Process errors", text);
}
