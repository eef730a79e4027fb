#pragma once
// CAcqPropPageTrig: the "Trigger" page of the general board recording: how a recording cycle starts
// (at once, on a timer series, on an external trigger after arming), the series' interval and
// count, automatic re-arming, and the digital output line that starts acquisition and stimulus
// together. The internal trigger's controls exist hidden and are not stored.
#include <array>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CDTAcqView;
class CDTHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CAcqPropPageTrig : public CAcqPropPageBase {
    Q_OBJECT
public:
    explicit CAcqPropPageTrig(CDTAcqView& view, QWidget* parent = nullptr);

    bool Apply() override;
    void EnableControls(bool enable) override;
    void InitFromDoc() override;
    QString HelpTopic() const override { return QStringLiteral("acq-trigger"); }
    void OnTrigMode(int mode);
    void OnCountLostFocus();
    void OnAutoRearm();

    // By trigger mode: 0 manual single-shot, 1 timer repeat, 2 external trigger, 3 internal.
    std::array<QRadioButton*, 4> m_pMode{};
    QLineEdit* m_pInterval = nullptr;
    QLineEdit* m_pCount = nullptr;
    QCheckBox* m_pDigOut = nullptr;
    QCheckBox* m_pAutoRearm = nullptr;
    QLabel* m_pADOnly = nullptr;
    QLineEdit* m_pChannel = nullptr;
    QSpinBox* m_pChannelSpin = nullptr;
    std::array<QRadioButton*, 2> m_pSlope{};
    QLineEdit* m_pLevel = nullptr;

    int m_nTrigMode = 0;
    int m_nChannel = 1;
    int m_nSlope = 0;
    float m_fLevel = 5000.0f;
    int m_nEpisodeInterval = 20;
    int m_nEpisodeCount = 5;
    int m_bDigOutTrigger = 0;
    int m_bAutoRearm = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CDTAcqView& m_View;
    CAcqDoc& m_Doc;
    CDTHost& m_Host;
};
