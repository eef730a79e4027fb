#pragma once
// CSpikeDetectPk2Pk ("Detect Spikes (Peak-to-Peak Difference)"): marks a spike where the trace swings
// by more than a threshold (typed, or a multiple of the trace's median absolute deviation) within a
// duration window, with a refractory period after each. The destination channel's event count, label
// and description follow the channel chosen. Modeless, one of its kind; it reads the document it was
// opened on.
#include <QPointer>

#include "events/detect/SpikePk2PkDetection.h"
#include "kit/ExTooltipDialog.h"
#include "view/AnalysisWindowHub.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CNumericEditWithSpin;
class CTraceEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CSpikeDetectPk2Pk : public CExTooltipDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CSpikeDetectPk2Pk(CDataDoc* doc, QWidget* parent = nullptr);
    ~CSpikeDetectPk2Pk() override;
    cSpikePk2PkSettings& Settings() { return m_Settings; }

    // The window follows the active view's document (its first empty channel and that channel's
    // parent trace taken afresh) and reads its channel again when event channels change.
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    // The destination's event count, label and description read again.
    void RetrieveData();
    void OnBnClickedAnalyse();

    CEventChanEdit* m_pDestEdit = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    QLineEdit* m_pLabelEdit = nullptr;
    QPlainTextEdit* m_pDescriptionEdit = nullptr;
    CNumericEditWithSpin* m_pMultEdit = nullptr;
    CEditEnter* m_pThresholdEdit = nullptr;
    QRadioButton* m_pSource[2] = {};
    CEditEnter* m_pDurationEdit = nullptr;
    CEditEnter* m_pRefractoryEdit = nullptr;
    QLineEdit* m_pCountEdit = nullptr;
    QPushButton* m_pAnalyseButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    void reject() override;

private:
    CDataDoc* m_pDoc;
    cSpikePk2PkSettings m_Settings;
};
