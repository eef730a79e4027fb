#pragma once
// CAcqScopeDlg: the modeless "Scope (Real-Time)" window of a recording view. It holds the trigger
// settings (free-running or on a threshold crossing of a chosen trace, direction, level, and whether
// sweeps pile up) and hands every block the view draws to its scope window (CAcqScope) with them; its
// buttons move the sweep's start relative to the trigger, double or halve the duration, clear the
// scope and copy it. The level is the scope's draggable horizontal line 0.
#include <cstdint>

#include "kit/FixMinSizeDlg.h"

class CAcqScope;
class CAcqView;
class CTraceEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CAcqScopeDlg : public CFixMinSizeDlg {
    Q_OBJECT
public:
    explicit CAcqScopeDlg(CAcqView& view);
    ~CAcqScopeDlg() override;

    // A block the view displays (n frames, read in place; not kept).
    void AddBlock(const std::uint8_t* block, int n);
    void FollowViewScaling();
    void OnChannelsChanged();
    // The view is going: nothing more is asked of it.
    void DetachView() { m_pView = nullptr; }

    CAcqScope* GetScope() const { return m_pScope; }
    float m_fThreshold = 0.0f;
    int m_nSlope = 0;
    int m_nTrigSource = 0;
    int m_bSuperimpose = 0;
    int GetTrigTrace() const;

    // The controls (tests drive them).
    QPushButton* Button(int id) const;
    QLineEdit* LevelEdit() const { return m_pLevel; }
    CTraceEdit* TraceEdit() const { return m_pTrace; }
    QRadioButton* SourceRadio(int i) const { return i == 0 ? m_pAuto : m_pThreshold; }
    QRadioButton* SlopeRadio(int i) const { return i == 0 ? m_pPositive : m_pNegative; }
    QCheckBox* StoreCheck() const { return m_pStore; }

    enum : int {
        IDC_CLEAR = 1055,
        IDC_LESS_PRE = 3220,
        IDC_MORE_PRE = 3221,
        IDC_LONGER = 3155,
        IDC_SHORTER = 2389,
        IDC_COPY = 1132,
        IDC_CLOSE = 2
    };

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Reads the controls for a block without any message: an unparsable level keeps the last one.
    void ReadControlsQuietly();
    void OnLessPre();
    void OnMorePre();
    void ScaleDuration(float factor);
    // Whether "><" may double the duration (see the definition).
    bool CanLengthen() const;
    void UpdateShiftButtons();
    void OnClose();

    CAcqView* m_pView;
    CAcqScope* m_pScope = nullptr;
    QRadioButton *m_pAuto = nullptr, *m_pThreshold = nullptr, *m_pPositive = nullptr, *m_pNegative = nullptr;
    CTraceEdit* m_pTrace = nullptr;
    QLineEdit* m_pLevel = nullptr;
    QCheckBox* m_pStore = nullptr;
    QWidget* m_pFrame = nullptr;
    QPushButton *m_pClear = nullptr, *m_pLessPre = nullptr, *m_pMorePre = nullptr, *m_pLonger = nullptr,
                *m_pShorter = nullptr, *m_pCopy = nullptr, *m_pClose = nullptr;
};
