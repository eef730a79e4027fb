#pragma once
// CXYGraphMultiLine: a light XY chart of several lines at once, each a run of (x, y) points over the
// caller's vectors, drawn as a polyline, as round markers, or both. It is a plain window with its
// own four limit edits (ids 5001 y max, 5002 y min, 5003 x min, 5004 x max), brackets, an optional
// dotted grid, picture exports and mouse notices to its owner; its layout matches CGraph's.
//
// How the moving line chart uses it:
//     auto* chart = new CXYGraphMultiLine(dialog);
//     chart->SetSuspendRedraw(true);
//     for (row ...) chart->AddLine(&xs[row], &ys[row], RGB(192, 192, 192), RGB(192, 192, 192), 1, 2, 1);
//     chart->AutoScale();
//     chart->SetSuspendRedraw(false);
#include <QString>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/GraphGeometry.h"
#include "graphs/MultiLineData.h"
#include "platform/Geometry.h"

class CDataExchange;
class CDoubleEdit;
class QPainter;

class CXYGraphMultiLine : public QWidget {
    Q_OBJECT
public:
    explicit CXYGraphMultiLine(QWidget* parent = nullptr);

    // The vectors stay the caller's and must outlive the line. Returns the number of lines.
    int AddLine(const std::vector<float>* x, const std::vector<float>* y, COLORREF colour, COLORREF firstColour, int penWidth,
                int markerRadius, int mode);
    int RemoveLine(int i);
    void RemoveAllLines();
    int GetNumLines() const { return int(m_Lines.size()); }
    const cXYLine& GetLine(int i) const { return m_Lines.at(std::size_t(i)); }

    void SetXLabel(const QString& s) { m_XLabel = s; }
    void SetYLabel(const QString& s) { m_YLabel = s; }
    void SetXMin(double v) { SetLimit(m_Limits.xmin, v); }
    void SetXMax(double v) { SetLimit(m_Limits.xmax, v); }
    void SetYMin(double v) { SetLimit(m_Limits.ymin, v); }
    void SetYMax(double v) { SetLimit(m_Limits.ymax, v); }
    double GetXMin() const { return m_Limits.xmin; }
    double GetXMax() const { return m_Limits.xmax; }
    double GetYMin() const { return m_Limits.ymin; }
    double GetYMax() const { return m_Limits.ymax; }
    void SetShowGrid(bool show);
    void SetSuspendRedraw(bool suspend);
    void AutoScale();

    bool IsInPlotArea(int x, int y) const;
    std::pair<double, double> ClientToData(int x, int y) const;
    CRect GetPlotRect() const { return GraphPlotRect(width(), height(), false); }
    std::pair<double, double> TrackXRange();
    std::pair<double, double> TrackYRange();
    std::vector<double> TrackRect();

    bool CopyBitmapToClipboard();
    bool CopyImageToClipboard();
    bool SaveImage();
    bool SaveImageAsPng();
    // The picture into the file name, or to the clipboard when the name is empty.
    bool WriteImage(const QString& name);
    // The whole chart into any painter, in client coordinates (the pictures use it).
    virtual void DrawChart(QPainter& dc);

    CDoubleEdit* Edit(int id) const;
    bool UpdateData(bool saveAndValidate);

signals:
    void GraphMousePos(CXYGraphMultiLine* chart, CPoint p);
    void GraphMouseOutside(CXYGraphMultiLine* chart, CPoint p);
    void GraphMouseLeave(CXYGraphMultiLine* chart);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    virtual void DoDataExchange(CDataExchange* pDX);

private:
    void SetLimit(double& field, double v);
    void OnEditLostFocus(int id);
    void OnTabInEdit(int backwards, int id);
    // Brackets and labels; the grid and lines inside the plot at (ox, oy) (the plot's corner).
    void DrawFrame(QPainter& dc);
    void DrawLines(QPainter& dc, int ox, int oy, bool exporting);
    // The layout for the current size (also for a hidden window drawn into an image or a file).
    void EnsureLayout();
    std::pair<double, double> RangeFromBand(int mode);

    SMultiLineLimits m_Limits;
    std::vector<cXYLine> m_Lines;
    std::array<CDoubleEdit*, 4> m_pEdits{};
    QString m_XLabel, m_YLabel;
    CPoint m_XLabelPos, m_YLabelPos;
    double m_XScale = 1.0, m_YScale = 1.0;
    int m_bShowGrid = 1;
    int m_bSuspendRedraw = 0;
    CRect m_rcPlot;
    QSize m_LaidOut;
};
