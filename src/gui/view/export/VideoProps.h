#pragma once
// CVideoProps ("Movie Properties"): the rotating films of the 3-D graphs and the wavelet surface:
// frames per 360 degrees, frames per second and the axis of rotation. CDrawStackVideoProps
// ("Video"): the frame size and rate of the scope view's films. Their users read the fields
// after OK and write the frames through CConstructVideo.
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QRadioButton;

class CVideoProps : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CVideoProps(QWidget* parent = nullptr);

    int m_FramesPer360 = 120;   // 10 to 1440
    int m_FrameRate = 25;       // 4 to 60
    int m_Axis = 0;             // 0 "Y", 1 "Z"

    CEditEnter* FramesEdit() const { return m_pFrames; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pFrames = nullptr;
    CEditEnter* m_pRate = nullptr;
    QRadioButton* m_pAxis[2] = {};
};

class CDrawStackVideoProps : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CDrawStackVideoProps(QWidget* parent = nullptr);

    int m_FrameHeight = 250;   // pixels, 10 to 2000
    int m_FrameRate = 25;      // 1 to 60
    int m_FrameWidth = 300;    // pixels, 10 to 2000

    CEditEnter* HeightEdit() const { return m_pHeight; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pHeight = nullptr;
    CEditEnter* m_pRate = nullptr;
    CEditEnter* m_pWidth = nullptr;
};
