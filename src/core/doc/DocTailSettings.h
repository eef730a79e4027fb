#pragma once
// Copies between a document and the plain settings of a native file's tail (which the side-car
// header repeats): comment, history, trace-matrix layout, display window, the 128 axis and trace
// entries and the view switches. The episodic flag, the program-wide "Expand-Contract focus" option
// and the channels' numeric display are left to the callers, which treat them differently.
#include "doc/NativeTailSettings.h"

class CDataDoc;

cNativeTailSettings GetDocTailSettings(const CDataDoc& doc);
// Everything but the episodic flag; the comment is set without marking the document modified.
void ApplyDocTailSettings(CDataDoc& doc, const cNativeTailSettings& s);
