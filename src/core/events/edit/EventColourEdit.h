#pragma once
// Editing the events of one channel by their colour: delete or keep only one colour, copy one colour
// to another channel, recolour it; and the tag and label written by the tag scan.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;

extern const char* const kColourCopySameChanText;

// Each deletes, keeps, copies or recolours the events of chan whose colour is colour, tells the
// document and writes the history entry. False when nothing could be done (locked, same channel).
bool DeleteEventsWithColour(CDataDoc& doc, int chan, COLORREF colour);
bool CropEventsToColour(CDataDoc& doc, int chan, COLORREF colour);
// Into an empty destination with the source's parameters; into one holding events merged in order
// of start, overlapping events of the two lists joined into one plain event.
bool CopyEventsWithColour(CDataDoc& doc, int chan, COLORREF colour, int dest);
bool ChangeEventColour(CDataDoc& doc, int chan, COLORREF colour, COLORREF newColour);
// The history line of the partition command (written whether or not the partition ran).
void AddPartitionByColourHistory(CDataDoc& doc, int chan);

// The tag scan's write of one event: tag and label, the label emptied when untagged. An event whose
// tag and label already say the same is left alone (a tag above 1 counts as tagged and is kept).
void WriteEventTag(CDataDoc& doc, int chan, int idx, int tagged, const std::string& label);
// Tag 1 for every event of chan (labels kept).
void TagAllEvents(CDataDoc& doc, int chan);
