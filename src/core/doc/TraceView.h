#pragma once
// ITraceView: what the document asks of a main trace view. The view itself lives in the gui; it
// registers with its document as an IDocView and answers these questions about its settings.
// The gui also installs the provider of the active main trace view (null when none is active).
#include "doc/ViewDisplaySettings.h"
#include "platform/Document.h"

class CDataDoc;

class ITraceView : public IDocView {
public:
    // The document the view shows.
    virtual CDataDoc* GetTraceViewDocument() const = 0;
    // The view's window-wide display settings.
    virtual CViewDisplaySettings GetViewDisplaySettings() const = 0;
    // Per trace t: whether its axis is shown, the limits of the vertical axis the view keeps for it,
    // and the axis it is drawn on.
    virtual int IsTraceShown(int t) const = 0;
    virtual double GetTraceAxisMax(int t) const = 0;
    virtual double GetTraceAxisMin(int t) const = 0;
    virtual int GetTraceNumber(int t) const = 0;
    // The limits of axis position p, the axis kept for trace p whichever traces are drawn on it: the
    // document stores them as trace p's display limits, and a view opened on it gives them to axis p.
    virtual double GetAxisPositionMax(int p) const { return GetTraceAxisMax(p); }
    virtual double GetAxisPositionMin(int p) const { return GetTraceAxisMin(p); }
    // Event channels of the document changed: the view tells the open event windows and redraws its
    // events.
    virtual void UpdateEventWindows() {}
};

// The active main trace view, or null. Without an installed provider there is none.
ITraceView* GetActiveTraceView();
// Installs the provider (the gui, at start-up); nullptr removes it. Returns the previous one.
using ActiveTraceViewProvider = ITraceView* (*)();
ActiveTraceViewProvider SetActiveTraceViewProvider(ActiveTraceViewProvider provider);
// The document of the active main trace view, or null.
CDataDoc* GetActiveDataDoc();
