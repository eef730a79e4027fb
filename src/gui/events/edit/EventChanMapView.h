#pragma once
// CEventChanMapView: the map of all 999 event channels that the map and the hide/show dialogs draw:
// ten rows, one per hundred of channel numbers, of cells 11 pixels wide every 10 pixels (neighbours
// share a border); row 0 starts one step in, as channel number 0 does not exist. The row check boxes
// ("1-99", "100-199", ...) stand at the left. The dialog paints each cell and answers clicks and
// hovering.
#include <QWidget>
#include <array>
#include <functional>

class CDataDoc;
class CEditEnter;
class QCheckBox;
class QHBoxLayout;
class QPainter;

class CEventChanMapView : public QWidget {
public:
    static constexpr int kCellWidth = 11, kCellStep = 10, kRowHeight = 14, kRowGap = 4, kLeft = 90;

    explicit CEventChanMapView(QWidget* parent);

    std::function<void(QPainter&, int chan, const QRect& cell)> paintCell;
    std::function<void(QPainter&)> paintOverlay;
    std::function<void(int chan)> onClick;   // left click in a cell
    std::function<void(int chan)> onHover;   // -1 outside all cells
    std::function<void(int row)> onRowClick;

    QCheckBox* RowCheck(int row) const { return m_RowChecks[std::size_t(row)]; }
    // The cell rectangle of a channel index in the map's coordinates, and the channel at a point.
    static QRect CellRect(int chan);
    static int ChanAt(const QPoint& p);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    std::array<QCheckBox*, 10> m_RowChecks{};
};

// The read-only row under a map that names the channel under the mouse: "ID", "n" (its events) and
// "Label"; ShowChanHover fills it (chan < 0 clears it).
QHBoxLayout* MakeChanHoverRow(QWidget* parent, CEditEnter*& id, CEditEnter*& count, CEditEnter*& label);
void ShowChanHover(const CDataDoc& doc, int chan, CEditEnter* id, CEditEnter* count, CEditEnter* label);
