#pragma once
// What the graphs of a window drew at their last paint (the drawn record of kit/DrawnRecord.h: axes
// with their limit texts, lines, series, the document drawn from), read for the tables that drive
// the windows (TypedValues.h, FollowActiveDocumentTest.cpp):
//  - every limit or tick text drawn is whole and in its format: no float's noise digits
//    ("0.00166661408729851", "0.10000003"), no negative zero ("-0.0000");
//  - a line or axis limit drawn at the value a box shows is drawn at the box's new value once the
//    window took a value typed into it;
//  - no graph draws from a recording that is not the active one, or that has gone.
#include <QString>
#include <string>
#include <vector>

class QWidget;
struct SDrawnRecord;

// A line or an axis limit drawn: where ("CChartWnd: level 1") and its value.
struct SDrawnItem {
    const QWidget* graph = nullptr;
    std::string name;
    double value = 0;
    std::vector<const QWidget*> boxes;   // for an axis limit: the boxes that show its axis' limits
};

// The widgets of window (not of the windows inside it) that drew a record, with the record.
std::vector<std::pair<const QWidget*, const SDrawnRecord*>> DrawnIn(QWidget* window);
// The lines and axis limits drawn in window.
std::vector<SDrawnItem> DrawnItems(QWidget* window);
// What is wrong with a drawn limit or tick text as a number's text; empty when nothing is.
std::string LabelFormatFault(const QString& text);
// One line per label drawn in window that is cut or not in its format.
std::vector<std::string> DrawnLabelFaults(QWidget* window);
// The items of drawn that show the number the box's text shows (its value to the digits it shows):
// for a box of a graph's own (its limit boxes), that graph's items at any number; for another box,
// any graph's at a number with decimals (a whole number, a count, is too often where something else
// is drawn as well).
std::vector<SDrawnItem> DrawnAt(const std::vector<SDrawnItem>& drawn, const QWidget* box, const QString& boxText);
// Whether value is the number text shows, to the digits it shows.
bool DrawnValueShows(double value, const QString& text);
