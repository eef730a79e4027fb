#pragma once
// CInterpolateGen: the "Interpolate Time Series" window: fixed points (time, value rows, tab or comma
// separated; pasted, loaded from a text file or typed) interpolated by the chosen method (linear,
// cubic spline, third-order Bezier, PCHIP; Catmull-Rom and modified Akima are hidden), optionally
// extrapolated with the end slopes; the points and the curve are shown in a graph and the value at
// a typed time is read off. Standalone it is a modeless window of Analyse (external data) >
// Interpolate time series; the sparse paste runs it modally on its points (SetData) and takes the
// method and the extrapolation back.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CGraphCopyButton;
class CSparseInterpolator;
class CXYGraph;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CInterpolateGen : public CResizableDlg {
    Q_OBJECT
public:
    explicit CInterpolateGen(QWidget* parent = nullptr);
    ~CInterpolateGen() override;

    // Modal use: the points' text, the caller's sample interval (ms), a one-based method (as the
    // sparse paste numbers them: 1 linear .. 6 PCHIP) and the extrapolation.
    void SetData(const std::string& text, double sampleInterval, int method, int extrapolate);
    int GetMethod() const { return m_Method; }   // zero-based: 0 linear .. 5 PCHIP
    int GetExtrapolate() const { return m_Extrapolate; }
    // Shows the points modally with a sparse paste's one-based method and extrapolation; on OK the
    // choice made in the window is written back and true returned.
    static bool ChooseMethod(QWidget* parent, const std::string& text, double sampleInterval, int& method,
                             int& extrapolate);
    // The interpolated value at t by the current method (0 without points).
    double GetValueAt(double t) const;

    // Reads the points from the text; false (points cleared) after its message.
    bool ParseFixedPoints();
    void OnPaste();
    void OnLoad();
    void OnMethodClicked();
    void OnKillFocusX();
    void OnKillFocusPoints();
    void Redraw();
    // The standard colour dialog; a new colour goes to the button and the curve.
    void OnLineColour();
    // A line dragged in the graph: its two ends become the x axis' range (vertical: the y axis',
    // with y autoscaling switched off).
    void OnZoom(bool vertical);
    // The fixed times with a twentieth of their span on each side.
    void OnResetX();
    // A text file's lines as the fixed points, as Load reads them; false when it cannot be opened.
    bool LoadTextFile(const std::string& path);
    // A dropped file (ignored in modal use): only a .txt or .csv file is read, as Load reads it.
    bool DropFile(const QString& path);

    std::string m_FixedPointsText;
    double m_X = 1.0;
    double m_Y = 0.0;
    int m_Method = 0;
    int m_Extrapolate = 0;
    int m_NumGraphPoints = 1000;
    int m_AutoscaleY = 1;
    int m_Grid = 0;
    int m_SymbolType = 1;
    int m_SymbolSize = 4;
    int m_Modal = 0;
    double m_SampleInterval = 1.0;
    COLORREF m_LineColour = 0x0000FF;
    std::vector<double> m_Times, m_Values, m_CurveTimes, m_CurveValues;

    CXYGraph* m_pGraph = nullptr;
    QPlainTextEdit* m_pPoints = nullptr;
    CEditEnter* m_pX = nullptr;
    CEditEnter* m_pY = nullptr;
    CEditEnter* m_pNumGraphPoints = nullptr;
    CEditEnter* m_pSymbolType = nullptr;
    CEditEnter* m_pSymbolSize = nullptr;
    QLabel* m_pNumPoints = nullptr;
    QLabel* m_pSource = nullptr;
    std::array<QRadioButton*, 6> m_pMethods{};
    QCheckBox* m_pExtrapolate = nullptr;
    QCheckBox* m_pAutoscaleY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QPushButton* m_pPaste = nullptr;
    QPushButton* m_pLoad = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    CClrButton* m_pLineColour = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QPushButton* m_pZoomX = nullptr;
    QPushButton* m_pZoomY = nullptr;
    QPushButton* m_pResetX = nullptr;
    QLineEdit* m_pMouseX = nullptr;
    QLineEdit* m_pMouseY = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildInterpolator();
    void ClearPoints();

    std::unique_ptr<CSparseInterpolator> m_pInterpolator;
    bool m_PointsEdited = false;
};
