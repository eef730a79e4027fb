// The enabling rules of the document's commands.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"

namespace {

// Some channel in use (the first 26 or 999, as the program's option says) satisfies has.
template <class F> bool AnyChannelInUse(const CDataDoc& doc, F has)
{
    const CEventChanSet& chans = doc.EventChans();
    // Keeps c between 0 and kMaxEventChans - 1 whatever the option holds: a setting of -5 gives 0
    // and the loop does not run, and a setting above the maximum is cut to it.
    const int n = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int c = 0; c < n; ++c)
        if (has(chans.GetEventChan(c))) return true;
    return false;
}

bool ClipboardHasText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Either pointer may be null, so each is tested before use; without a clipboard or its data
    // the answer is false.
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

} // namespace

// Needs a document even for Always, so CCommandTable::RuleHolds settles that rule and the lack of
// a document before it calls here.
bool CommandRuleHolds(ECommandRule rule, const CDataDoc& doc)
{
    using R = ECommandRule;
    const CEventChanSet& chans = doc.EventChans();
    switch (rule) {
    case R::Always:
    case R::Document: return true;
    case R::Events: return chans.HasEvents();
    case R::EventsInUse: return AnyChannelInUse(doc, [](const CEventChan& c) { return c.GetNumEvents() > 0; });
    case R::UsedGt0: return chans.GetNumUsedEventChans() > 0;
    case R::UsedGt1: return chans.GetNumUsedEventChans() > 1;
    case R::UsedGe3: return chans.GetNumUsedEventChans() >= 3;
    case R::FirstUsed: return chans.GetFirstUsedEventChan() != -1;
    case R::TracesGt0: return doc.GetNumTraces() > 0;
    case R::TracesGt1: return doc.GetNumTraces() > 1;
    case R::TracesLt128: return doc.GetNumTraces() < kMaxTraces;
    case R::FreeChannel: return chans.GetFirstFreeEventChan() != -1;
    case R::Markers: return doc.GetNumMarkers() > 0;
    case R::PCValues: return AnyChannelInUse(doc, [](const CEventChan& c) { return c.HasExtraValues(); });
    case R::Gaps: return doc.HasGaps() != 0;
    case R::GapsData: return doc.HasGaps() != 0 && !doc.HasNoData();
    case R::PasteText: return doc.GetNumTraces() < kMaxTraces && ClipboardHasText();
    case R::Episodic: return doc.IsEpisodic() != 0;
    // Not the plain opposite of Episodic: with the flag clear and channel 0 empty, both rules
    // fail.
    case R::NotEpisodic: return chans.GetNumEvents(0) > 0 && doc.IsEpisodic() == 0;
    }
    // Reached only by a value that has no case above; its command stays disabled.
    return false;
}
