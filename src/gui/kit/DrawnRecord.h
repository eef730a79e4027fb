#pragma once
// What a graph drew at its last paint on the screen: each axis with its limits and the limit or tick
// texts as they show (and whether each shows whole), each cursor, threshold or level line at its
// value in data units, the series drawn, and the document its window drew from. The graph drawing
// code fills it where it draws; tests read it to compare what the user sees with the values in force.
// One small record per widget, replaced at each paint.
#include <QString>
#include <vector>

class CDataDoc;
class QFontMetrics;
class QWidget;

struct SDrawnAxis {
    QString name;   // "x", "y", "y2", "band 1" ...
    double min = 0, max = 0;
    struct SLabel {
        QString text;
        bool whole = true;              // the text fits the room it is drawn or shown in
        const QWidget* box = nullptr;   // the edit box that shows it, when a box does
    };
    std::vector<SLabel> labels;
};

struct SDrawnLine {
    QString name;   // "vertical cursor 1", "level 2" ...
    bool vertical = false;
    double value = 0;   // in the units of the axis it is drawn against
    QString axis;       // the axis' name; empty for a line placed as a fraction of the plot
};

struct SDrawnRecord {
    std::vector<SDrawnAxis> axes;
    std::vector<SDrawnLine> lines;
    std::vector<QString> series;
    const CDataDoc* source = nullptr;   // the document of the graph's window, when it has one
    long paints = 0;                    // paints recorded so far
};

// The record of the widget's last paint on the screen; null when it never painted one.
const SDrawnRecord* DrawnRecord(const QWidget* w);

// Starts a new record for a paint of w (the previous one is replaced). The drawing code adds to it.
SDrawnRecord& BeginDrawnRecord(const QWidget* w);
// The record a paint of w is filling (begun when none is).
SDrawnRecord& CurrentDrawnRecord(const QWidget* w);

// Whether text shows whole in a room of width pixels in that font.
bool DrawnTextFits(const QFontMetrics& fm, const QString& text, int width);
// A limit shown in an edit box: its text, and whether the box shows it whole.
SDrawnAxis::SLabel EditLabel(const QWidget* edit);
