#pragma once
// The split of an event channel into new channels by event colour, after the "Partition" dialog
// confirms the plan, with its history entry and the refresh of the event windows. False when
// nothing was done.
class CDataDoc;
class QWidget;

bool PartitionEventChanByColour(CDataDoc& doc, int chan, QWidget* parent);
