/*
 * Keeps one program-wide pointer to the installed provider and answers channel and trace queries
 * from the document its source gives. Each query fetches the document once, checks it and the
 * index, and otherwise returns a neutral value: 0, an empty string or -1.
 */
#include "kit/ActiveDocInfo.h"

#include "doc/DataDoc.h"

namespace {
IActiveDocInfo* g_info = nullptr;
}

IActiveDocInfo* GetActiveDocInfo() { return g_info; }

// Ownership does not pass here: the replaced object is not deleted, and the caller can reinstall
// it later.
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

namespace {
bool InfoChanOk(int chan) { return chan >= 0 && chan < kMaxEventChans; }
}

int CDataDocInfo::GetNumEvents(int chan) const
{
    CDataDoc* doc = GetDoc();
    return doc && InfoChanOk(chan) ? doc->GetNumEvents(chan) : 0;
}

std::string CDataDocInfo::GetEventChanName(int chan) const
{
    CDataDoc* doc = GetDoc();
    return doc && InfoChanOk(chan) ? doc->GetEventChanName(chan) : std::string();
}

std::string CDataDocInfo::GetEventChanDescription(int chan) const
{
    CDataDoc* doc = GetDoc();
    return doc && InfoChanOk(chan) ? doc->GetEventChanDescription(chan) : std::string();
}

std::string CDataDocInfo::GetEventChanValueName(int chan) const
{
    CDataDoc* doc = GetDoc();
    return doc && InfoChanOk(chan) ? doc->GetEventChan(chan)->GetValueName() : std::string();
}

int CDataDocInfo::GetEventChanParentTrace(int chan) const
{
    CDataDoc* doc = GetDoc();
    return doc && InfoChanOk(chan) ? doc->GetEventChanParentTrace(chan) : -1;
}

std::string CDataDocInfo::GetTraceInfo(int trace) const
{
    CDataDoc* doc = GetDoc();
    // The document is tested first because the upper limit is its own trace count, not a fixed
    // maximum as for channels.
    return doc && trace >= 0 && trace < doc->GetNumTraces() ? doc->GetTraceInfo(trace) : std::string();
}
