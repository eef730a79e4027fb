#include "kit/ActiveDocInfo.h"

namespace {
IActiveDocInfo* g_info = nullptr;
}

IActiveDocInfo* GetActiveDocInfo() { return g_info; }

IActiveDocInfo* SetActiveDocInfo(IActiveDocInfo* info)
{
    IActiveDocInfo* old = g_info;
    g_info = info;
    return old;
}

IActiveDocInfo* ActiveDocument()
{
    return g_info && g_info->GetDoc() ? g_info : nullptr;
}
