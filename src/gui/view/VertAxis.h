#pragma once
// CVertAxis: the vertical axis window of one axis position of the main trace view (and, without an
// owner view, of the sweep chart and scope windows). It keeps the displayed range of its traces
// (m_Min..m_Max), shows both limits in two edits, marks whether it is selected, and lets the user
// change the range by typing, by a scale drag in its right half, or from its context menu.
//
// It tells its parent through queued signals, as the posted messages they stand for: a click in its
// left half (VertAxisClicked), a finished scale drag or an accepted edit (VertAxisScaled), a context
// command (VertAxisCommand, action 0 autoscale .. 4 move down) and Tab leaving it (TabInEdit). In a
// recording view an edited limit goes to the view's virtual CSkelmora::VertAxisEditLostFocus
// instead.
//
// Geometry (client width w, height h, margin m = the owner view's margin, or 10 without one): Max
// edit at (2, 11)-(w - 5, 31), Min edit at (2, h - 22)-(w - 5, h - 2), the label between them; the
// bracket from (w - 11, m) to (w - 1, m), down to (w - 1, h - m), left to (w - 11, h - m); m_Max at
// row m and m_Min at h - m. The edits are as wide as their texts need (RequiredWidth tells the view
// how wide to make the axis column). Shorter axes stack the edits tightly, with the label beside
// them when it no longer fits between; axes too short for two edits show the label only (the limits
// in its tooltip) so that nothing is drawn over anything else.
#include <QBrush>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/Geometry.h"

// The refusal of a maximum typed at or below its minimum (and the reverse), for every axis of the
// program.
extern const char* const kAxisLimitsCrossedText;

class CAxisScaleDrag;
class CDoubleEdit;
class CSkelmora;
class QPainter;

class CVertAxis : public QWidget {
    Q_OBJECT
public:
    // Context commands of the axis menu ("vert ax context"), in the order of their actions 0..4.
    enum : int { ID_AXIS_AUTOSCALE = 33643, ID_AXIS_INC_GAIN, ID_AXIS_DEC_GAIN, ID_AXIS_MOVE_UP, ID_AXIS_MOVE_DOWN };
    // Control ids of the two edits.
    enum : int { IDC_AXIS_MIN = 137, IDC_AXIS_MAX = 138 };

    // brush: the background of the window and both edits (not owned, may change with SetBrush).
    explicit CVertAxis(const QBrush* pBrush, QWidget* parent = nullptr);
    // A copy of another axis' range, scale, brush, selection, label and owner view, with edits of its
    // own and no drag in progress (the chart and scope windows mirror the main view's axes).
    CVertAxis(const CVertAxis& other, QWidget* parent);
    ~CVertAxis() override;

    void SetLabel(const QString& label);
    void SetBrush(const QBrush* pBrush);
    void SetFocusMax();
    void SetFocusMin();
    // Draws the axis into another painter within r (the picture of a scope or of the view).
    void Draw(QPainter& dc, const CRect& r) const;
    // false: shows the limits in the edits; true: reads them (false when they were refused).
    bool UpdateData(bool saveAndValidate);

    CSkelmora* GetOwnerView() const { return m_pView; }
    void SetOwnerView(CSkelmora* view) { m_pView = view; }
    // Pixels between the window's top or bottom and its limit rows.
    int GetMargin() const;
    // The width this axis needs at height h so that its limits and label show whole (at least 60).
    int RequiredWidth(int h) const;
    // Where the label is drawn in the window as it is now laid out.
    QRect LabelRect() const { return Arrange(width(), height()).label; }
    CDoubleEdit* MaxEdit() const { return m_pMaxEdit; }
    CDoubleEdit* MinEdit() const { return m_pMinEdit; }
    // The control id the parent knows the axis by (6001 + position in the main view).
    void SetDlgCtrlID(int id) { m_nID = id; }
    int GetDlgCtrlID() const { return m_nID; }

    // Public as the views and dialogs read and set them directly; call UpdateData(false) after a change.
    double m_Min = -1000.0;
    double m_Max = 1000.0;
    double m_Scale = 1.0;       // factor of the last scale drag
    int m_bSelected = 0;
    QString m_Label;

signals:
    void VertAxisClicked(CVertAxis* axis, bool ctrl);
    void VertAxisScaled(CVertAxis* axis, double* scale);
    void VertAxisCommand(CVertAxis* axis, int action);
    void TabInEdit(int backwards, int id);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Where the edits and the label go in a window of width w and height h.
    struct SBoxes {
        QRect max, min, label;
        bool editsShown = true;
    };
    SBoxes Arrange(int w, int h) const;
    int EditWidth() const;
    void CreateEdits();
    void ApplyBrush();

    void OnEditLostFocus(int id);
    void OnTabInEdit(int backwards, int id);
    void OnContextCommand(int id);
    // The text shown for a limit with the document's significant figures (0: full resolution).
    int SigFigs() const;

    // The scale drag in progress (the press in the right half to the release); null when none.
    std::unique_ptr<CAxisScaleDrag> m_pScaleDrag;
    CDoubleEdit* m_pMaxEdit = nullptr;
    CDoubleEdit* m_pMinEdit = nullptr;
    const QBrush* m_pBrush = nullptr;
    CSkelmora* m_pView = nullptr;
    int m_bCreated = 0;
    int m_nID = 0;
};
