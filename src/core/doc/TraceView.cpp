#include "doc/TraceView.h"

#include "doc/DataDoc.h"

namespace {
ActiveTraceViewProvider g_provider = nullptr;
}

ITraceView* GetActiveTraceView() { return g_provider ? g_provider() : nullptr; }

ActiveTraceViewProvider SetActiveTraceViewProvider(ActiveTraceViewProvider provider)
{
    const ActiveTraceViewProvider old = g_provider;
    g_provider = provider;
    return old;
}

CDataDoc* GetActiveDataDoc()
{
    const ITraceView* view = GetActiveTraceView();
    return view ? view->GetTraceViewDocument() : nullptr;
}
