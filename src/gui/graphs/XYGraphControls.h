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
