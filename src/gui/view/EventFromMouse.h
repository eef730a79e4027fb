#pragma once
// CEventFromMouse ("Mouse Events"): how the trace view inserts events with the mouse: the channel
// (a - z), the one-based parent trace, "Draw box " or "Fixed width (ms)" with its width and "Click
// start" or "Click mid".
#include <QDialog>

class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

class CEventFromMouse : public QDialog {
    Q_OBJECT
public:
    explicit CEventFromMouse(QWidget* parent = nullptr);

    // Set before DoModal, read after OK. m_Trace is one-based.
    int m_Chan = 0;
    int m_Trace = 1;
    int m_NumTraces = 1;
    int m_FixedWidth = 0;   // 0 draw box, 1 fixed width
    float m_Width = 10.0f;
    int m_ClickMid = 0;     // 0 click start, 1 click mid

    int DoModal();
    void accept() override;

    QSpinBox* ChanBox() const { return m_pChan; }
    QRadioButton* BoxRadio() const { return m_pBox; }
    QRadioButton* FixedRadio() const { return m_pFixed; }
    QRadioButton* MidRadio() const { return m_pMid; }
    QDoubleSpinBox* WidthBox() const { return m_pWidth; }

private:
    void EnableClickControls();

    QSpinBox* m_pChan = nullptr;
    QSpinBox* m_pTrace = nullptr;
    QRadioButton* m_pBox = nullptr;
    QRadioButton* m_pFixed = nullptr;
    QDoubleSpinBox* m_pWidth = nullptr;
    QRadioButton* m_pStart = nullptr;
    QRadioButton* m_pMid = nullptr;
};

// A spin box that shows event channels 0 to 25 as the letters a to z.
QSpinBox* NewEventLetterSpin(QWidget* parent);
