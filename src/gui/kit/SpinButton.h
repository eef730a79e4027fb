#pragma once
// CSpinButton: the up and down arrows that step the value of an edit. It sits inside the edit at its
// right edge, does not take the focus, and the Up and Down keys in the edit step it as its arrows do.
// Holding an arrow repeats the step, with larger steps after the times of the acceleration table.
// The spin holds no value: each step is reported as DeltaPos and the edit does the rest. A right
// click on the arrows is the spin's own (RightButtonUp), never the edit's menu of text commands.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <vector>

class QLineEdit;

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    // After `seconds` of holding an arrow, each step counts `increment`.
    struct Accel {
        int seconds;
        int increment;
    };

    explicit CSpinButton(QLineEdit* buddy);

    const std::vector<Accel>& GetAccel() const { return m_Accel; }
    void SetAccel(std::vector<Accel> accel);

    QSize sizeHint() const override;

signals:
    // +increment for the up arrow, -increment for the down arrow.
    void DeltaPos(int delta);
    // The right mouse button was released over the spin.
    void RightButtonUp();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Step();
    void Reposition();
    int CurrentIncrement() const;

    QLineEdit* m_pBuddy;
    std::vector<Accel> m_Accel{{0, 1}, {2, 5}, {5, 20}};
    int m_Direction = 0;   // +1 up, -1 down while an arrow is held
    QTimer m_Repeat;
    QElapsedTimer m_Held;
};
