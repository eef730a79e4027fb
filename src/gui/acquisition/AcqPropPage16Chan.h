#pragma once
// CAcqPropPage16Chan: the "Input" page of the board recordings: which of the 16 input channels are
// recorded, the gain of each, the per-channel sampling frequency and the input mode, within what the
// board can do. Applying rebuilds the document's traces and the view's axes.
#include <array>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CDTAcqView;
class CDTHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CAcqPropPage16Chan : public CAcqPropPageBase {
    Q_OBJECT
public:
    static constexpr int kChans = 16;
    explicit CAcqPropPage16Chan(CDTAcqView& view, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-channels"); }

    bool Apply() override;
    void EnableControls(bool enable) override;
    void InitFromDoc() override;
    void OnChanClicked();
    void OnModeClicked();

    std::array<QCheckBox*, kChans> m_pOn{};
    std::array<QComboBox*, kChans> m_cbGain{};
    QLineEdit* m_pFreq = nullptr;
    QRadioButton* m_pSingle = nullptr;
    QRadioButton* m_pDiff = nullptr;
    QLabel* m_pFSD = nullptr;
    QLabel* m_pOrderNote = nullptr;

    std::array<int, kChans> m_bOnCheck{};
    double m_dFreqKHz = 0.0;
    double m_dMinFreqKHz = 0.0;
    double m_dMaxFreqKHz;
    int m_nInputMode = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // After a mode change: the boxes of the board's current mode, then Apply.
    bool UpdateChannelControls();
    // Asks before the recorded data go; false when the user keeps them.
    bool ConfirmClear(const char* question);
    int ModeChannels() const;

    CDTAcqView& m_View;
    CAcqDoc& m_Doc;
    CDTHost& m_Host;
};
