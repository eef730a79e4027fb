#pragma once
// CAcqGenDlgBar: the bar of buttons across a recording window: Start, Stop, Pause, Monitor, Arm,
// Clear, Save (a drop-down of "Save all" and "Save visible", or a push button when appending), Done
// and the status texts. Each pair that shares a place (Save menu and Save push button, Arm and
// Start) sits side by side and UpdateControls shows the one that suits the recording document's
// interface, save mode and trigger mode. The buttons run the recording view's handlers.
#include <QWidget>
#include <map>

class CAcqView;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

class CAcqGenDlgBar : public QWidget {
    Q_OBJECT
public:
    // Control ids of the bar.
    enum : int {
        IDC_START = 33326,
        IDC_STOP = 33327,
        IDC_PERCENT = 2967,
        IDC_BLANK = 2308,
        IDC_DONE = 2313,
        IDC_MSG = 2081,
        IDC_SEQ_COUNT = 2223,
        IDC_SEQ_LABEL = 2863,
        IDC_SAVE_MENU = 3225,
        IDC_SAVE = 1186,
        IDC_PAUSE = 3226,
        IDC_MONITOR = 1187,
        IDC_ARM = 33328,
        IDC_CLEAR = 3171,
        IDC_PLAY = 3262
    };

    explicit CAcqGenDlgBar(CAcqView& view, QWidget* parent = nullptr);

    // Shows and hides the controls for the document's interface, save mode and trigger mode.
    void UpdateControls();
    // The buttons follow the recording state: Start while idle, Stop while something runs (on the
    // board not while armed), Arm while idle or armed, Monitor while idle, Save and Clear while idle
    // with recorded data; the Pause box is checked while paused and enabled as its rule says. The
    // refractory protocol's view enables its own.
    void RefreshState();
    void SetArmText(const QString& text);
    QWidget* Control(int id) const;
    QToolButton* GetSaveButton() const { return m_pSaveMenu; }
    QMenu* GetSaveMenu() const { return m_pMenu; }

private:
    CAcqView& m_View;
    std::map<int, QWidget*> m_Controls;
    QToolButton* m_pSaveMenu = nullptr;
    QMenu* m_pMenu = nullptr;
    QCheckBox* m_pPause = nullptr;
};
