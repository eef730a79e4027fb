/*
 * Keeps a replaceable pointer to the dialogs in use and falls back to the default while it is
 * null.
 */
#include "formats/ReaderDialogs.h"

namespace {

IReaderDialogs g_defaultDialogs;
IReaderDialogs* g_dialogs = nullptr;

} // namespace

IReaderDialogs& ReaderDialogs() { return g_dialogs ? *g_dialogs : g_defaultDialogs; }

IReaderDialogs* SetReaderDialogs(IReaderDialogs* dialogs)
{
    IReaderDialogs* old = g_dialogs;
    g_dialogs = dialogs;
    return old;
}
