#pragma once
// CAcqPropPageRefrStim: the "Stim / Rec" page of the refractory-protocol window: the pre-pulse and
// the trial pulse (delay, amplitude, duration), the limits and steps of the trial amplitude and
// delay, the rate and repetitions of the automatic search, the duration of each sweep, manual or
// automatic search and the digital-output trigger. Every change goes into the recording document at
// once; the window shows the current trial amplitude and delay in two read-only fields here.
#include <array>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CDTRefrAcqView;
class CNumericEditWithSpin;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CAcqPropPageRefrStim : public CAcqPropPageBase {
    Q_OBJECT
public:
    // The twelve numeric edits, in their order.
    enum EEdit {
        kPreDelay,
        kPreAmp,
        kPreDur,
        kTrialDur,
        kTrialAmpInit,
        kTrialAmpMax,
        kAmpStep,
        kDelayMin,
        kDelayInit,
        kDelayStep,
        kRate,
        kReps,
        kEdits
    };
    // Control ids.
    enum : int {
        IDC_CUR_AMP = 2968,
        IDC_CUR_DELAY = 2969,
        IDC_RESET_AMP = 2970,
        IDC_RESET_DELAY = 2156,
        IDC_AUTO_INCR = 2981,
        IDC_MANUAL = 2982,
        IDC_AUTO = 2983,
        IDC_DIG_OUT = 2857,
        IDC_SWEEP_DUR = 3046
    };
    static const std::array<int, kEdits> kEditIds;

    explicit CAcqPropPageRefrStim(CDTRefrAcqView& view, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-refr-stim"); }

    bool Apply() override;
    void EnableControls(bool enable) override;
    void InitFromDoc() override;

    void OnNumericEditWithSpinChanged(int id);
    void OnSearchClicked(int search);
    void OnSweepDurLostFocus();
    // The read-only fields of the current trial amplitude and delay (two decimals).
    void ShowCurrentAmp(float amp);
    void ShowCurrentDelay(float delay);

    CNumericEditWithSpin* Edit(EEdit e) const { return m_pEdit[std::size_t(e)]; }

    std::array<CNumericEditWithSpin*, kEdits> m_pEdit{};
    QLineEdit* m_pCurAmp = nullptr;
    QLineEdit* m_pCurDelay = nullptr;
    QPushButton* m_pResetAmp = nullptr;
    QPushButton* m_pResetDelay = nullptr;
    QCheckBox* m_pAutoIncr = nullptr;
    std::array<QRadioButton*, 2> m_pSearch{};
    QCheckBox* m_pDigOut = nullptr;
    QLineEdit* m_pSweepDur = nullptr;

    int m_bDigOutTrigger = 0;
    int m_bAutoIncrement = 0;
    int m_nSearch = 0;   // 0 manual, 1 automatic search
    float m_fSweepDur = 40.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The document's value of edit e.
    float DocValue(EEdit e) const;

    CDTRefrAcqView& m_View;
    CAcqDoc& m_Doc;
};
