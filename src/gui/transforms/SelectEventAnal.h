#pragma once
// CSelectEventAnal: the "Analysis to Data" dialog of Event analyse > Make analysis into data: the
// measure to write, the primary channel (and the base channel of the two-channel measures), the
// parent trace of the trace measures, which events, and either the interpolation of the value
// trace or the bin width and sliding window of the time histograms. Changing the parent trace stores
// it in the document at once. The settings and the routine are in core
// (transforms/SelectEventAnalSettings.h, DataTransform.h).
#include "transforms/SelectEventAnalSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CEvParamCombo;
class CEventChanEdit;
class CTraceEdit;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

class CSelectEventAnal : public CTransformDlg {
    Q_OBJECT
public:
    explicit CSelectEventAnal(QWidget* parent = nullptr);

    void accept() override;

    CSelectEventAnalSettings m_Settings;
    CEvParamCombo* m_pMeasure = nullptr;
    CEventChanEdit* m_pChan = nullptr;
    CEventChanEdit* m_pBaseChan = nullptr;
    CTraceEdit* m_pTrace = nullptr;
    CEditEnter* m_pWidth = nullptr;
    QCheckBox* m_pSliding = nullptr;
    QButtonGroup* m_pKind = nullptr;
    QButtonGroup* m_pInterp = nullptr;
    QLabel* m_pGapNote = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnChanChanged();
    void OnTraceChanged();
    void OnMeasureChanged();
    void EnableForMeasure();
    void ShowGapNote();

    QLabel* m_pWidthLabel = nullptr;
    QLabel* m_pInterpLabel = nullptr;
    QLabel* m_pChanCount = nullptr;
    QLabel* m_pBaseCount = nullptr;
};
