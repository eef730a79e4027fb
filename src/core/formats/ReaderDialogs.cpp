#include "formats/ReaderDialogs.h"

namespace {

IReaderDialogs g_defaults;
IReaderDialogs* g_dialogs = nullptr;

} // namespace

IReaderDialogs& ReaderDialogs() { return g_dialogs ? *g_dialogs : g_defaults; }

IReaderDialogs* SetReaderDialogs(IReaderDialogs* dialogs)
{
    IReaderDialogs* old = g_dialogs;
    g_dialogs = dialogs;
    return old;
}
