#pragma once
// CAcqPropPageRecCommon: the controls that the "Recording" pages of the Arduino and sound-card
// windows share: sweep mode (single sweep, refresh, scroll), time limit (0.01 .. 1,000,000 s),
// "Show triggered Scope", "Auto-load", the time done and the "MONITOR MODE" notice. A click or
// leaving the time limit applies the page at once; while a recording runs the set-up is greyed.
#include <QString>
#include <array>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CAcqView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

class CAcqPropPageRecCommon : public CAcqPropPageBase {
    Q_OBJECT
public:
    enum : int {
        IDC_SINGLE = 1139,
        IDC_REFRESH = 1140,
        IDC_SCROLL = 2236,
        IDC_TIME_LIMIT = 2242,
        IDC_TIME_DONE = 2243,
        IDC_TRIG_SCOPE = 3172,
        IDC_AUTO_LOAD = 1996,
        IDC_MONITOR_MODE = 3227
    };

    CAcqPropPageRecCommon(CAcqView& view, const QString& note, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-recording"); }

    bool Apply() override;
    void InitFromDoc() override;
    // Enables the controls for the recording state (the set-up only while idle).
    virtual void UpdateStateControls();
    // The view's scope dialog was closed: the box follows.
    void ScopeClosed();
    // The view's counter of seconds recorded.
    void ShowTimeDone(int seconds);
    // The time limit shown (a monitor run's day, until its stop puts the limit back).
    void ShowTimeLimit(double secs);

    int m_nSweepMode = 2;
    double m_dTimeLimit = 60.0;
    int m_bTrigScope = 0;
    int m_bAutoLoadCheck = 1;

    std::array<QRadioButton*, 3> m_pSweep{};
    QLineEdit* m_pTimeLimit = nullptr;
    QLineEdit* m_pTimeDone = nullptr;
    QCheckBox* m_pTrigScope = nullptr;
    QCheckBox* m_pAutoLoad = nullptr;
    QLabel* m_pMonitorMode = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The common values into the document (after a successful exchange).
    void ApplyCommon();
    void LoadCommon();
    // Where a page adds its own controls (above the note).
    QVBoxLayout* ExtraLayout() const { return m_pExtra; }

    CAcqView& m_View;
    CAcqDoc& m_Doc;

private:
    QVBoxLayout* m_pExtra = nullptr;
};
