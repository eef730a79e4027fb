#include "numerics/ProcessErrors.h"

#include <utility>

namespace numerics {

std::string& ProcessErrorText()
{
    static std::string text;
    return text;
}

std::string TakeProcessErrors()
{
    return std::exchange(ProcessErrorText(), std::string());
}

}  // namespace numerics
