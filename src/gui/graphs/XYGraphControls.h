#pragma once
// The display controls that the XY graph dialogs share: X and Y auto-scaling, grid, joined points,
// symbol type and size. Their exchange with the dialog's flags, their effect on the graph, and the
// handlers that apply a change at once.
class CDataExchange;
class CExTooltipDialog;
class CGraph;
class CXYGraph;
class QCheckBox;
class QLineEdit;
class QPushButton;

struct SXYGraphDisplayControls {
    QCheckBox* autoX;
    QCheckBox* autoY;
    QCheckBox* grid;
    QCheckBox* join;
    QLineEdit* symbol;
    QLineEdit* size;
};

// The dialog's own flags, by reference.
struct SXYGraphDisplayFlags {
    int& autoX;
    int& autoY;
    int& grid;
    int& join;
    int& symbol;
    int& size;
};

// The checks as flags; the symbol type and size 0 to 9.
void DDX_XYGraphDisplay(CDataExchange* pDX, const SXYGraphDisplayControls& c, const SXYGraphDisplayFlags& f);
// Grid, symbol type and size and joining of every series, and the auto-scaling.
void ApplyXYGraphDisplay(CXYGraph& graph, const SXYGraphDisplayFlags& f);
// The symbol edits (applied to series, -1 every series), grid and auto-scale checks take effect when
// changed. The join check is the dialog's own.
void ConnectXYGraphDisplay(CExTooltipDialog& dlg, CXYGraph& graph, const SXYGraphDisplayControls& c,
                           const SXYGraphDisplayFlags& f, int series);

// The mouse position over the graph in data units (3 decimals) in the two read-outs, emptied when
// the mouse leaves it.
void ConnectGraphReadout(CGraph& graph, QLineEdit* x, QLineEdit* y);

// String 860: a zoom without selected points.
extern const char* const kNoPointsSelected;

// The "Sel" button of the scatter graphs without a selection: one is made by the keys held (Ctrl a
// fixed rectangle, Alt an editable one, else an outline dragged around the points). True when made.
bool MakeGraphSelection(CXYGraph& graph);
// The zoom to the selection: without selected points the message (string 860) and false; otherwise
// both auto-scales off (the flags too) and the axes set to the selection's bounds, and true. The
// caller cancels the selection afterwards.
bool ZoomGraphToSelection(CXYGraph& graph, int& autoX, int& autoY);

// The "Sel" button toggles: with a selection outline it cancels the selection; otherwise it makes one
// (MakeGraphSelection), becomes "Cancel" and enables the zoom button.
void ToggleGraphSelection(CXYGraph& graph, QPushButton* sel, QPushButton* zoom);
// The selection cleared, the button back to "Sel" and the zoom button disabled.
void CancelGraphSelection(CXYGraph& graph, QPushButton* sel, QPushButton* zoom);
