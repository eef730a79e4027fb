#pragma once
// CDrawStack ("Event-Triggered Scope View"): cuts a stretch of every trace of the active document
// around each chosen event of a trigger event channel and shows these sweeps superimposed, averaged
// or both, one band per axis the main view shows. It follows the active view (activation, event and
// vertical-display broadcasts) and hands its sweeps to the 2-D raster and density windows, which it
// opens and refreshes after every gathering.
#include <QPointer>
#include <memory>
#include <vector>

#include "doc/ScaleBar.h"

#include "graphs/Base2EvChanAnalRgn.h"
#include "graphs/SweepSource.h"
#include "graphs/XorTick.h"
#include "platform/GdiTypes.h"
#include "scopes/ScopeSweeps.h"

class C2DRaster;
class CClrButton;
class CDlgForm;
class CGraphCopyButton;
class CEditEnter;
class CHeatPlot;
class CPaintArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class WriteVectorPlot;

class CEventScopeVals;
struct SHitBounds;
struct SSweepLayer;

class CDrawStack : public CBase2EvChanAnalRgn, public ISweepSource {
    Q_OBJECT
public:
    explicit CDrawStack(QWidget* parent = nullptr);
    ~CDrawStack() override;

    // Re-reads the settings and gathers every sweep anew, then redraws and refreshes the companions.
    void RetrieveData() override;
    // The region chooser opened (1) or closed (0); closing it (Esc) returns to the sequence.
    void RefreshData(int opened) override;
    // The main view's axis limits changed: redraw and refresh the companions.
    void ViewChangedVertDisp(ITraceView* view) override;
    void LoadHighlightSweep();
    // A view and its document to work on; otherwise says so and returns false.
    bool HasDataOrSay();
    void FreeDataMemory();
    // Shows the edits of the current sweep selection mode.
    void ShowSweepSelectionControls();
    // The trigger-event index of the sweep whose drawn point is nearest to p (plot coordinates), or
    // -1 (nothing gathered, no point, or averages shown); node, when given, gets that point's pixel
    // (x -1: no point). While averages show, the nearest drawn average point is found. measure, when
    // given, gets the point's time, value, trace and event (or colour group) and shows them.
    int FindNearestPoint(QPoint p, QPoint* node = nullptr, CEventScopeVals* measure = nullptr) const;
    // A mouse move in the plot: cursor hints, the zoom band and scale-bar outlines follow it; else the
    // nearest drawn point gets the marker and its values go to the Measure window.
    void OnPlotMouseMove(QPoint p);
    // Left button down in the plot: places a scale bar, starts the zoom band, drags a cursor or a
    // scale bar, or picks the nearest sweep (OnPlotClicked).
    void OnPlotPress(QPoint p);
    void OnPlotRelease(QPoint p);
    // Right button: the Measure window (opened when closed) gets the nearest point's values as a line.
    void OnPlotRightClick(QPoint p);
    // A left click in the plot: the nearest sweep's event becomes the highlighted sweep and is
    // centred in the main view.
    void OnPlotClicked(QPoint p);
    // "Measure": opens the measurement window.
    void OnMeasure();
    // The zoom button: the next drag across the plot picks the new start and duration.
    void OnZoomBand();
    // "Scale bars": the options dialog, then adds (after a placing click) or deletes bars.
    void OnScaleBars();
    // "Set size": the plot area's size in pixels.
    void OnSetSize();
    // "3D": the parent trace's sweeps in 3-D (modal).
    void On3D();
    // Mouse modes.
    enum EMouseMode { kIdle, kZoomArmed, kZoomBand, kPlaceHorzBar, kDragHorzBar, kPlaceVertBar, kDragVertBar };
    int MouseMode() const { return m_MouseMode; }
    CEventScopeVals* ScopeVals() const;
    QPushButton* MeasureButton() const { return m_pMeasureBtn; }
    // The time cursors' pixel positions, as last drawn (-1: not drawn).
    int CursorX(int which) const { return which == 0 ? m_CursorX[0] : m_CursorX[1]; }
    // Draws the scope into dc (the plot area's own coordinates).
    void DrawSweeps(QPainter& dc);
    // The labels of the start and duration edits under the plot (with their values in a picture).
    void DrawTimeLabels(QPainter& dc);

    // Commands.
    void OnSelMode(int mode);
    void OnShiftStart(int direction);   // -1 "<", +1 ">"
    void OnScaleDuration(bool expand);  // "<>" halves, "><" doubles
    void OnEvEqualsDisp();
    void OnDispEqualsEv();
    void OnGoToHighlighted();
    void OnDeleteHighlighted();
    void On2DRaster();
    void OnHeatPlot();
    // A "Col" button: the colour dialog; on OK the colour is kept, shown and drawn.
    void OnColourButton(CClrButton* button, COLORREF& colour);
    // "Seq map": the program colour map of the sequence colours.
    void OnSequenceMap();
    // "Layering": the colour-layer dialog; on OK its order is kept and drawn.
    void OnLayering();
    // "dY/dt v Y": the phase plane of the parent trace's sweeps (modal).
    void OnPhasePlane();
    // The Copy menu: bitmap or vector picture, or the sweeps as text, to the clipboard or a file.
    void OnCopyMenu(int id);
    // The parent trace's sweeps (or, averaging, its average) as tab-separated text; empty (after a
    // message where one is due) when there is nothing to copy.
    QString CopyTracesAsText();
    // "Save avg": the average of every gathered sweep as a new native data file, then opened.
    void OnSaveAverage();
    // "Save Hi-Def": the format dialog, then the sweep, average and s.d. lines as EPS or SVG.
    void OnSaveHiDef();

    // The averages of the gathered sweeps, per averaged group and trace ([group x traces + trace]),
    // worked out once for each gathering and colour mode (not at every paint).
    struct SScopeAverages {
        unsigned generation = 0;
        int colourMode = -1;
        int layering = 0;
        std::vector<COLORREF> layerColours;
        bool valid = false;
        std::vector<SScopeGroup> groups;
        std::vector<std::vector<float>> mean, sd, plusMinus;
        std::vector<int> counts;   // sweeps averaged per group and trace (0: none)
        bool plusMinusValid = false;
    };
    const SScopeAverages& Averages(bool withPlusMinus);

    // ISweepSource
    bool HasSweeps() const override;
    CSkelmora* SweepMainView() const override { return m_pView.data(); }
    CDataDoc* SweepDocument() const override;
    int NumSweeps() const override { return m_Sweeps.NumSweeps(); }
    int SamplesPerSweep() const override { return m_Sweeps.NumSamples(); }
    bool HasSweepTrace(int trace) const override;
    const float* SweepSamples(int sweep, int trace) const override;
    float SweepDurationMs() const override { return m_SweepDur; }
    float SweepOffsetMs() const override { return m_StartReTrig; }
    int SweepEventId(int sweep) const override;
    int TriggerChan() const override { return GetChan1(); }
    std::pair<double, double> TraceAxisRange(int trace) const override;

    const CScopeSweeps& Sweeps() const { return m_Sweeps; }
    const std::vector<int>& SweepEvents() const { return m_SweepEvents; }
    CPaintArea* PlotArea() const { return m_pPlot; }
    C2DRaster* Raster() const;
    CHeatPlot* HeatPlot() const;
    QPushButton* RasterButton() const { return m_pRasterBtn; }
    QPushButton* HeatButton() const { return m_pHeatBtn; }
    QPushButton* LayeringButton() const { return m_pLayering; }
    QPushButton* SaveAvgButton() const { return m_pSaveAvg; }
    QPushButton* SaveHiDefButton() const { return m_pSaveHiDef; }
    QLineEdit* VisibleCount() const { return m_pNVisible; }
    // The plot rectangle of the sweeps and the pixel x of sample j.
    QRect DrawArea() const { return m_rDrawArea; }
    int SampleX(int j) const;
    // The band (top, bottom rows inside the axis margins) of trace t, or false when not shown.
    bool TraceBand(int t, int& top, int& bottom) const;
    // Trace t's band top, axis maximum and pixels per unit, as its sweeps are drawn.
    bool TraceMapping(int t, int& top, float& max, float& scale) const;
    // Samples the aligned sweeps' starts are averaged over.
    int AlignSamples() const;

    // Settings (the dialog's edits and boxes).
    float m_SweepDur = 3.0f;
    float m_StartReTrig = -1.0f;
    int m_SweepSelMode = 0;
    int m_StartSweep = 1;
    int m_SweepCount = 25;
    int m_EveryNth = 1;
    QString m_SweepList = QStringLiteral("1-25");
    int m_HighlightSweep = 0;
    int m_bAverage = 0;
    int m_bShowRaw = 0;
    int m_bShowSD = 0;
    float m_SDMult = 2.0f;
    int m_bPlusMinusAvg = 0;
    int m_bAlignPlusMinus = 0;
    int m_bAlign = 0;
    float m_AlignDur = 0.0f;
    int m_bHighlightTags = 0;
    int m_bShowNodeGrid = 0;
    int m_bShowT1 = 0;
    int m_bShowT2 = 0;
    float m_T1 = 1.0f;
    float m_T2 = 2.0f;
    int m_ColourMode = 0;
    int m_Layering = 0;
    std::vector<COLORREF> m_LayerColours;   // bottom layer first
    COLORREF m_crHighlight = 0x0000FF;
    COLORREF m_crTagged = 0xFF0000;
    COLORREF m_crRawBehindAvg = 0xC0C0C0;
    COLORREF m_crSD = 0xFF8080;
    COLORREF m_crPlusMinusAvg = 0x008000;
    COLORREF m_crT1 = 0x0000FF;
    COLORREF m_crT2 = 0xFF0000;

    // Whether the last sweep pass painted the sweeps as one rasterized layer (not line by line).
    bool SweepLayerDrawn() const { return m_bLayerDrawn; }

    // Results of the last paint: sweeps drawn and sweeps per averaged group.
    int m_nSweepsDrawn = 0;
    std::vector<int> m_GroupCount;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The plot with its side grid of settings and buttons, row group by row group, and their handlers.
    void BuildControls();
    void BuildSelectionRows(CDlgForm& form);
    void BuildAverageRows(CDlgForm& form);
    void BuildColourRows(CDlgForm& form);
    void BuildButtonRows(CDlgForm& form);
    void ConnectButtons();
    void ConnectSettings();
    void EnableControls();
    void SetVerticalAxesPositions();
    void RefreshCompanions();
    void ShowCompanion(QDialog* window, QPushButton* button);
    void Redraw();
    // Exchanges the controls into the members; false when an edit refused its value.
    bool Exchange();
    // Time in ms snapped to the sample grid of the document.
    float SnapTime(double ms) const;
    float SnapDuration(double ms) const;
    void OnKillFocusDuration();
    void OnKillFocusStart();
    // Draw helpers.
    // toVector: the line also goes to the vector writer while one is attached.
    void DrawTraceLine(QPainter& dc, int t, const float* v, float offset, bool toVector = true) const;
    void DrawAxes(QPainter& dc) const;
    // Trace t's axis label at the top (its maximum) or bottom (minimum), and the widest of them.
    QString AxisLabel(int t, bool top) const;
    int AxisLabelWidth() const;
    void DrawAverages(QPainter& dc, std::vector<float>& firstAvg);
    void DrawPlusMinus(QPainter& dc, std::vector<float>& firstAvg);
    void DrawSweepPass(QPainter& dc);
    // The sweep pass as one layer rasterized at the device's resolution; false when dc cannot take it
    // that way (a vector picture, antialiasing, a scaled device), so that the lines must be drawn.
    bool DrawSweepLayer(QPainter& dc, const std::vector<int>& order, const std::vector<double>& ref, int alignN);
    bool DrawSweepImage(SSweepLayer& layer, const std::vector<double>& ref) const;
    // The value ranges of the hit test, made when the sweeps or the alignment changed.
    const SHitBounds& HitBounds() const;
    int FindNearestSweepPoint(QPoint p, QPoint* node, CEventScopeVals* measure) const;
    void DrawScaleBars(QPainter& dc);
    // Drags cursor T1 (0) or T2 (1) from p; false when p is not on it.
    bool DragCursor(int which, QPoint p);
    QColor SweepColour(int s, int t) const;

    CScopeSweeps m_Sweeps;
    std::vector<int> m_SweepEvents;
    CDataDoc* m_pDoc = nullptr;
    QRect m_rClient;
    QRect m_rDrawArea;
    bool m_bInRetrieve = false;
    bool m_bPicture = false;   // drawing a vector picture: the time edits' values go into the labels
    WriteVectorPlot* m_pVectorWriter = nullptr;   // set only while "Save Hi-Def" draws once
    SScopeAverages m_Averages;
    std::unique_ptr<SSweepLayer> m_pSweepLayer;
    mutable std::unique_ptr<SHitBounds> m_pHitBounds;
    bool m_bLayerDrawn = false;
    QPointer<C2DRaster> m_p2DRaster;
    QPointer<CHeatPlot> m_pHeatPlot;
    QPointer<CEventScopeVals> m_pScopeVals;
    // Mouse state: the mode, the band's anchor and outline, the bar being placed or dragged.
    int m_MouseMode = kIdle;
    QPoint m_ptAnchor;
    QRect m_rBand;
    int m_nDragVertBar = -1;
    std::unique_ptr<cHorzScaleBar> m_pPendingHorzBar;
    std::unique_ptr<cVertScaleBar> m_pPendingVertBar;
    int m_CursorX[2] = {-1, -1};

    CPaintArea* m_pPlot = nullptr;
    CXorTick m_NodeMarker{nullptr};   // bound to the plot once it exists
    CEditEnter* m_pDurEdit = nullptr;
    CEditEnter* m_pStartEdit = nullptr;
    QRadioButton* m_pSelRadio[3] = {};
    CEditEnter* m_pStartSweepEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    CEditEnter* m_pNthEdit = nullptr;
    CEditEnter* m_pListEdit = nullptr;
    QWidget* m_pSeqLabels[3] = {};
    QLabel* m_pListLabel = nullptr;
    CEditEnter* m_pHighlightEdit = nullptr;
    QPushButton* m_pGoTo = nullptr;
    QPushButton* m_pDel = nullptr;
    QCheckBox* m_pHighlightTags = nullptr;
    QCheckBox* m_pNodeGrid = nullptr;
    QCheckBox* m_pAlign = nullptr;
    CEditEnter* m_pAlignDurEdit = nullptr;
    QCheckBox* m_pAvg = nullptr;
    QCheckBox* m_pRaw = nullptr;
    QCheckBox* m_pSD = nullptr;
    CEditEnter* m_pSDMultEdit = nullptr;
    QLabel* m_pSDMultLabel = nullptr;
    QCheckBox* m_pPlusMinus = nullptr;
    QCheckBox* m_pAlignPlusMinus = nullptr;
    QRadioButton* m_pColourRadio[3] = {};
    QCheckBox* m_pShowT1 = nullptr;
    QCheckBox* m_pShowT2 = nullptr;
    CEditEnter* m_pT1Edit = nullptr;
    CEditEnter* m_pT2Edit = nullptr;
    QLineEdit* m_pNVisible = nullptr;
    QLabel* m_pGapNote = nullptr;
    QLabel* m_pClickHint = nullptr;
    QPushButton* m_pEvEqDisp = nullptr;
    QPushButton* m_pDispEqEv = nullptr;
    QPushButton* m_pZoom[4] = {};
    QPushButton* m_pRasterBtn = nullptr;
    QPushButton* m_pHeatBtn = nullptr;
    QPushButton* m_pPhaseBtn = nullptr;
    QPushButton* m_pSaveAvg = nullptr;
    QPushButton* m_pSaveHiDef = nullptr;
    QPushButton* m_pMeasureBtn = nullptr;
    QPushButton* m_p3DBtn = nullptr;
    QPushButton* m_pScaleBarsBtn = nullptr;
    QPushButton* m_pSetSizeBtn = nullptr;
    QPushButton* m_pZoomBandBtn = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QPushButton* m_pSeqMap = nullptr;
    QPushButton* m_pLayering = nullptr;
    // The "Col" buttons: highlight, tagged, raw, s.d., +/- average, T1, T2.
    CClrButton* m_pColHighlight = nullptr;
    CClrButton* m_pColTagged = nullptr;
    CClrButton* m_pColRaw = nullptr;
    CClrButton* m_pColSD = nullptr;
    CClrButton* m_pColPlusMinus = nullptr;
    CClrButton* m_pColT1 = nullptr;
    CClrButton* m_pColT2 = nullptr;
};
