#pragma once
// CMetalHeatMap: the modal "Heat Map" dialog: a colour scale (CMetalHeatScale: the polychrome metal
// scale and the monochrome scale of one hue) with its editor. The dialog shows the chosen scale as
// a bar, dark at the bottom, with two lines beside it that the user drags to choose the part of
// the scale that values are spread over, a hue button for the monochrome scale, and the value
// range ("max", "min"). The owner sets m_Upper and m_Lower, runs it, and reads them back on OK; the
// scale ranges and the hue stay in the object for later colour requests.
#include <QWidget>

#include "graphs/MetalHeatScale.h"
#include "kit/ExTooltipDialog.h"

class CClrButton;
class CMetalHeatMap;
class QLineEdit;
class QRadioButton;

// The colour bar and, beside it, the strip where the two range lines are grabbed.
class CHeatScaleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 40;
    static constexpr int kLineAreaWidth = 24;
    explicit CHeatScaleBar(CMetalHeatMap& owner, QWidget* parent = nullptr);

    QRect BarRect() const { return QRect(0, 0, kBarWidth, height()); }
    QRect LineArea() const { return QRect(kBarWidth, 0, kLineAreaWidth, height()); }
    // The y of the low and high lines of the scale shown.
    int LowLineY() const;
    int HighLineY() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void EndDrag();

    CMetalHeatMap& m_Owner;
    int m_nDrag = -1;      // 0: the low line, 1: the high line, -1: none
    int m_nDragY = 0;
};

class CMetalHeatMap : public CExTooltipDialog, public CMetalHeatScale {
    Q_OBJECT
public:
    explicit CMetalHeatMap(QWidget* parent = nullptr);

    float m_Upper = 0.0f;
    float m_Lower = 0.0f;
    int m_nScaleShown = 0;   // 0 polychrome, 1 monochrome (the bar only; callers choose their own)

    CHeatScaleBar* Bar() const { return m_pBar; }
    QRadioButton* MonoRadio() const { return m_pMono; }
    CClrButton* HueButton() const { return m_pHue; }
    // Stores a dragged line (0 low, 1 high) at y and recomputes the shown scale's range from both lines.
    void SetLineY(int line, int y);
    void SetHueColour(COLORREF c);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableHue();

    CHeatScaleBar* m_pBar = nullptr;
    QRadioButton* m_pPoly = nullptr;
    QRadioButton* m_pMono = nullptr;
    CClrButton* m_pHue = nullptr;
    QLineEdit* m_pMax = nullptr;
    QLineEdit* m_pMin = nullptr;
};
