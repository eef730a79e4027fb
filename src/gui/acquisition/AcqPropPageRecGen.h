#pragma once
// CAcqPropPageRecGen: the "Acquisition" page of the general board recording: the sweep mode and
// time limit, the four save modes with the auto-save base name, auto-load, the pre-set name, the
// latest-episode option and the triggered scope. Every click writes through to the document.
#include <array>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CAcqView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CAcqPropPageRecGen : public CAcqPropPageBase {
    Q_OBJECT
public:
    explicit CAcqPropPageRecGen(CAcqView& view, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-general"); }

    bool Apply() override;
    void EnableControls(bool enable) override;
    void InitFromDoc() override;
    // The recording state changed: the controls that only an idle window may change.
    void UpdateStateControls();
    // The file-name part of the next auto-save name.
    void ShowAutoSaveName();
    // The time limit shown (a monitor run's day, and the limit put back at its stop).
    void ShowTimeLimit(double secs);

    void OnSweepMode(int mode);
    void OnSaveMode(int mode);
    void OnSetName();
    void OnUsePreset();

    std::array<QRadioButton*, 3> m_pSweep{};
    std::array<QRadioButton*, 4> m_pSave{};
    QLineEdit* m_pTimeLimit = nullptr;
    QLineEdit* m_pTimeDone = nullptr;
    QPushButton* m_pSetName = nullptr;
    QLineEdit* m_pAutoName = nullptr;
    QCheckBox* m_pAutoLoad = nullptr;
    QCheckBox* m_pUsePreset = nullptr;
    QCheckBox* m_pShowLatest = nullptr;
    QCheckBox* m_pTrigScope = nullptr;
    QLabel* m_pMonitor = nullptr;

    int m_bTrigScope = 0;
    int m_bAutoLoadCheck = 1;
    int m_bShowLatest = 1;
    double m_dTimeLimit = 5.0;
    int m_nSaveMode = 0;
    int m_nSweepMode = 2;
    int m_bUsePreset = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CAcqView& m_View;
    CAcqDoc& m_Doc;
};
