#pragma once
// Pieces of the native file's writers that the document's own writers, the legacy save and the
// side-car header share.
#include <functional>
#include <string>

#include "platform/Archive.h"   // LOGFONTW
#include "platform/GdiTypes.h"

class CArchive;
class CDataDoc;
class CEventChan;

// The font of scale bars read from files that do not store one: 8-point "Ms Sans Serif".
LOGFONTW DefaultScaleBarFont();

// The whole tail (fields 1 to 40) in the layout of version (48, or 36 for the legacy save), with
// comment as the file comment; start and end (samples) clip markers, annotations and events to a
// window, (-1, -1) writes everything.
void WriteNativeTail(CDataDoc& doc, CArchive& ar, const std::string& comment, int start, int end, int version);

// Markers and annotations whose time lies in t0..t1 (ms, both ends included), written with t0
// subtracted from their times, each list with its count and locked flag.
void WriteWindowedAddIns(CDataDoc& doc, CArchive& ar, double t0, double t1);
// Its two halves: the markers' list, and the annotations' lists of the 128 traces.
void WriteWindowedMarkers(CDataDoc& doc, CArchive& ar, double t0, double t1);
void WriteWindowedAnnotations(CDataDoc& doc, CArchive& ar, double t0, double t1);

// dest takes src's parameters and display position and copies of the events that meet the window
// start..end (samples), clipped to it and moved by -start. dropEmpty drops copies that end up with
// no duration (the native writer); without it an event that only touches the window stays with
// length 0 (the side-car header).
void ClipEventChanToWindow(const CEventChan& src, CEventChan& dest, int start, int end, bool dropEmpty);
// Every event channel stored in the layout of version; windowed, each as ClipEventChanToWindow
// (keeping empty copies) makes it for start..end (samples).
void StoreEventChans(CDataDoc& doc, CArchive& ar, int version, bool windowed, int start, int end);

// Writes a file completely or not at all: write fills a storing archive (4,096-byte buffer) on a new
// file beside path, which then takes path's place. When that file cannot be made: "Couldn't open file"
// and the reason on a second line;
// when writing fails: "Couldn't save file <path>" with the reason, path untouched. False in both cases.
bool WriteWholeFile(const std::string& path, const std::function<void(CArchive&)>& write);

// The notice that opening a file with gaps shows (string 856), unless the user silenced it for the
// session; afterwards GapsNoticeSuppressed follows the notice's "Do not show again" state.
void ShowGapsNotice();
