/*
 * Routes error text through a per-thread pointer: appends and takes reach the shared string unless
 * a capture redirects that thread.
 */
#include "numerics/ProcessErrors.h"

#include <utility>

namespace numerics {

namespace {
thread_local std::string* t_CapturedProcessErrors = nullptr;
}   // namespace

std::string& ProcessErrorText()
{
    static std::string text;
    return t_CapturedProcessErrors ? *t_CapturedProcessErrors : text;
}

std::string TakeProcessErrors()
{
    return std::exchange(ProcessErrorText(), std::string());
}

CProcessErrorCapture::CProcessErrorCapture(std::string& text) : m_Previous(t_CapturedProcessErrors)
{
    t_CapturedProcessErrors = &text;
}

CProcessErrorCapture::~CProcessErrorCapture()
{
    // Putting the earlier pointer back lets captures nest, provided they end in reverse order.
    t_CapturedProcessErrors = m_Previous;
}

}  // namespace numerics
