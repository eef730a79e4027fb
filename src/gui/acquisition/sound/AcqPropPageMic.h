#pragma once
// The two pages of the sound-card window. CAcqPropPageMicRec ("Recording"): the shared recording
// controls. CAcqPropPageMicQuality ("Quality"): sample rate (11,025, 22,050 or 44,100 Hz; any
// other rate of the document shows as 22,050 and becomes it when applied), mono or stereo, 8 or 16
// bits. Each quality click applies at once; the view asks before clearing recorded data.
#include <array>

#include "acquisition/arduino/AcqPropPageRecCommon.h"

class CMicAcqView;
class QRadioButton;

class CAcqPropPageMicRec : public CAcqPropPageRecCommon {
    Q_OBJECT
public:
    explicit CAcqPropPageMicRec(CMicAcqView& view, QWidget* parent = nullptr);
};

class CAcqPropPageMicQuality : public CAcqPropPageBase {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> kRates = {11025, 22050, 44100};

    explicit CAcqPropPageMicQuality(CMicAcqView& view, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-quality"); }

    bool Apply() override;
    void InitFromDoc() override;
    void UpdateStateControls();
    // The view's call-backs after a refused change.
    void SetStereoRadio(int channels);
    void SetRateRadio(int hz);
    void SetResolutionRadio(int bytes);

    int m_nRateChoice = 1;
    int m_nStereo = 0;
    int m_nResolution = 1;
    std::array<QRadioButton*, 3> m_pRate{};
    std::array<QRadioButton*, 2> m_pStereo{};
    std::array<QRadioButton*, 2> m_pResolution{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CMicAcqView& m_View;
    CAcqDoc& m_Doc;
};
