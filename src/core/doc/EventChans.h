#pragma once
// CEventChanSet: the document's 999 event channels (indices 0-998, shown 1-999, the first 26 also
// as a-z) with the services around them: used and free channels, event look-ups by position, events
// from two channels, partition by colour, default display positions, the archive section of the
// native tail and side-car header, event channel files (".skmr-evt"), the "SKClipboardEventChans"
// block as bytes, event text and partition files.
//
// The data document owns one and forwards its members of the same names to it. What stays with the
// document: marking itself modified, refreshing its views, the history log (these members return the
// entry's text, to follow MakeLogStartText), the dialogs that choose channels, and the clipboard.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/EventChan.h"
#include "platform/GdiTypes.h"

class CArchive;
class ISampleReader;

// The 20 standard event colours, in the order that fixes colour classes and partitions.
extern const COLORREF StandardEventColours[20];

class CEventChanSet {
public:
    static constexpr int kNumEventChans = 999;

    CEventChanSet();
    CEventChanSet(const CEventChanSet&) = delete;
    CEventChanSet& operator=(const CEventChanSet&) = delete;

    // Gives every channel its document link (sample interval, samples of the parent trace).
    void SetDocument(ISampleReader* doc);
    ISampleReader* GetDocument() const { return m_pDoc; }

    CEventChan& GetEventChan(int chan) { return m_Chans[std::size_t(chan)]; }
    const CEventChan& GetEventChan(int chan) const { return m_Chans[std::size_t(chan)]; }

    // ---- Plain accessors (no index checks: chan 0-998) ----
    int GetNumEvents(int chan) const { return GetEventChan(chan).GetNumEvents(); }
    CEventSK* GetEvent(int chan, int idx) const { return GetEventChan(chan).GetEvent(idx); }
    int GetEventStart(int chan, int idx) const { return GetEventChan(chan).GetEventStart(idx); }
    int GetEventEnd(int chan, int idx) const { return GetEventChan(chan).GetEventEnd(idx); }
    double GetEventStartTime(int chan, int idx) const { return GetEventStart(chan, idx) * Interval(); }
    double GetEventEndTime(int chan, int idx) const { return GetEventEnd(chan, idx) * Interval(); }
    COLORREF GetEventColour(int chan, int idx) const { return GetEventChan(chan).GetEventColour(idx); }
    int GetEventChanParentTrace(int chan) const { return GetEventChan(chan).GetParentTrace(); }
    int IsEventChanShown(int chan) const { return GetEventChan(chan).IsShown(); }
    void SetEventChanShown(int chan, int shown) { GetEventChan(chan).SetShown(shown); }
    double GetEventChanDisplayPos(int chan) const { return GetEventChan(chan).GetDisplayPos(); }
    void SetEventChanDisplayPos(int chan, double pos) { GetEventChan(chan).SetDisplayPos(pos); }
    void SetEventChanName(int chan, const std::string& name) { GetEventChan(chan).SetName(name); }
    bool AddEvent(int chan, std::unique_ptr<CEventSK> ev) { return GetEventChan(chan).AddEvent(std::move(ev)); }
    bool DeleteEvent(int chan, int idx) { return GetEventChan(chan).DeleteEvent(idx); }
    // Reset of every channel; a locked channel shows string 943 and stays. False when one refused.
    bool ResetAllEventChans();

    // ---- Used and free channels ----
    bool HasEvents() const { return GetNumUsedEventChans() > 0; }
    int GetFirstUsedEventChan() const;
    int GetFirstFreeEventChan() const;
    // The channel after the highest used one; 0 when all are empty; -1 when channel 998 is used.
    int GetNextFreeEventChan() const;
    int GetNumUsedEventChans() const;
    int FindEventChanWithParent(int trace) const;
    // These four look at the first EventChannelNumber channels.
    bool IsAnyEventChanHidden() const;
    bool IsAnyEventTagged() const;
    bool IsAnyEventLabelled() const;
    void DeleteAllEventLabels();

    // ---- Event look-ups (positions in samples) ----
    int FindEventAtOrAfter(int chan, int pos, int from) const { return GetEventChan(chan).FindEventAtOrAfter(pos, from); }
    int FindLastEventEndingBy(int chan, int pos, int from) const
    {
        return GetEventChan(chan).FindLastEventEndingBy(pos, from);
    }
    // The last event, from index from, that ends strictly before pos; from - 1 when none.
    int FindLastEventEndingBefore(int chan, int pos, int from) const;
    int FindLastEventStartingBy(int chan, int pos) const;
    int FindNearestEventStart(int chan, int pos) const;
    int FindNearestEventEnd(int chan, int pos) const;
    int FindNearestEventFrom(int chan, int pos, int from) const;
    // (first, last) of the events from index from on whose start lies in [start, start + length]
    // (whole 0), or that lie entirely inside it (whole non-zero); (-1, -1) when none.
    void FindEventsInRange(std::pair<int, int>& out, int chan, int start, int length, int from, int whole) const;
    // The event's start, or with useStart 0 its middle.
    int GetEventTimePoint(int chan, int idx, int useStart) const;

    // ---- Channel edits ----
    // Parent trace, extra values released, channel marked edited (the document marks itself modified
    // and refreshes its windows).
    void SetEventChanParent(int chan, int trace);
    // Events in dest from two channels: pairs (start of a channel-1 event to the end of the channel-2
    // event that closes it) or merged (both channels in order, overlapping or touching pairs joined).
    // False when dest refused (locked).
    bool MakeEventsFromPairs(int chan1, int chan2, int dest, int pairs);

    struct cPartitionPlan {
        int sourceChan = 0;
        int numChans = 0;    // distinct event colours
        int numEvents = 0;
        int firstDest = 0;   // destinations firstDest .. firstDest + numChans - 1
    };
    // Splits a channel into new channels by event colour (palette colours first, in table order).
    // confirm stands for the "Partition" dialog (false: nothing done). Returns the history entry's
    // text, empty when nothing was done.
    std::string PartitionEvents(int chan, const std::function<bool(const cPartitionPlan&)>& confirm);

    // Default display positions: channels 0-25 stacked from the top, the others at 0.5.
    static double DefaultEventChanPos(int chan);
    void LayoutEventChannels();
    void SetDefaultEventChanPos(int chan) { GetEventChan(chan).SetDisplayPos(DefaultEventChanPos(chan)); }

    // ---- Archive section: 999 channel records (26 when loading a file before version 28) ----
    void SerializeEventChannels(CArchive& ar);

    // ---- Event channel files ".skmr-evt": u16 file version, one channel record ----
    // Written completely or not at all; false after a message when it cannot be written.
    bool SaveEventChannelFile(const std::string& path, int chan) const;
    // A channel filled from the file (its layout by the file's version), owned by the caller; null
    // after "Couldn't open file". A damaged file throws CArchiveException and changes nothing here.
    std::unique_ptr<CEventChan> LoadEventChannelFile(const std::string& path) const;
    // The loaded channel's events and settings replace the target's (asking first when the target
    // holds events); the target keeps its colour, shown flag, line width and display position.
    // Returns the history entry, empty when nothing was changed.
    std::string ApplyLoadedEventChannel(int target, CEventChan& loaded, const std::string& path);

    // ---- The event clipboard block "SKClipboardEventChans": u32 count, then binary records ----
    std::vector<std::uint8_t> CopyEventChannelsBinary(const std::vector<int>& chans) const;
    // Pastes the block's channels into the channels after the last used one (never into 998).
    // Reads nothing past size. Returns the history entry, empty when nothing was pasted.
    std::string PasteEventChannelsBinary(const std::uint8_t* data, std::size_t size);

    // ---- Event text: "on ms \t off ms \t label" per line ----
    std::string GetEventChanAsText(int chan) const;
    std::unique_ptr<CEventSK> ParseEventTextRow(const std::string& row) const;
    // Clipboard text into the first free channel; returns that channel, or -1.
    int PasteEventsFromText(const std::string& text);
    // A text file into the first free channel; returns the history entry, empty when nothing was done.
    std::string ImportEventsFromTextFile(const std::string& path);
    // Writes the channel's text ("\r\n" line ends); false after a message.
    bool ExportEventChanText(int chan, const std::string& path) const;

    // ---- Partition files: header lines, then one partition number per event ----
    // The numbers of the file (asking when there are more than 10,000); false after a message.
    bool ReadPartitionFile(const std::string& path, std::vector<int>& values) const;
    // The first channel of a free run for maxValue channels, or -1 after a message.
    int GetPartitionRunStart(int maxValue) const;
    // Sends a copy of source event i to channel start + values[i] - 1 (values[i] >= 1), then gives
    // the destinations start .. start + maxValue - 1 the source's parent trace.
    void ApplyPartitionValues(int source, const std::vector<int>& values, int start);

private:
    double Interval() const;
    int FindNearest(int chan, int pos, int from, bool ends) const;
    int ScanLimit() const;
    // The messages of the rows of one paste or import that are skipped (EventChansIO.cpp).
    class CSkippedRows;
    int AddTextRow(int chan, const std::string& row, int rowNumber, CSkippedRows& skipped);

    std::unique_ptr<CEventChan[]> m_Chans;
    ISampleReader* m_pDoc = nullptr;
};
