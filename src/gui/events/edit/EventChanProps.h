#pragma once
// CEventChanProps ("Event Channel Properties"): a modeless window showing one event channel of the
// active view's document (texts, origin, counts, base colour, parent trace, visibility, line size and
// the measure printed beside each event) and writing the edits back on Apply. It reloads from the
// active view after every change of event channels and every activation of a view.
#include <string>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"
#include "view/AnalysisWindowHub.h"

class CClrButton;
class CDataDoc;
class CEditEnter;
class CEvParamCombo;
class CEventChanEdit;
class CNumericEditWithSpin;
class CTraceEdit;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CEventChanProps : public CExTooltipDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CEventChanProps(QWidget* parent = nullptr);
    ~CEventChanProps() override;

    void SetChan(int chan);
    void LoadEventChanData();
    void OnApply();
    void OnResetColours();
    // The user chose another channel in the channel edit.
    void OnEventChanChanged();
    void SetBaseColour(COLORREF c);
    bool IsChanged() const { return m_bChanged != 0; }

    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    CEventChanEdit* m_pChanEdit = nullptr;
    CEditEnter* m_pCount = nullptr;
    CClrButton* m_pColourButton = nullptr;
    QPlainTextEdit* m_pDescription = nullptr;
    CEditEnter* m_pOrigin = nullptr;
    CEditEnter* m_pLabel = nullptr;
    QCheckBox* m_pVisible = nullptr;
    CTraceEdit* m_pParentEdit = nullptr;
    QCheckBox* m_pSameForAll = nullptr;
    CEvParamCombo* m_pMeasure = nullptr;
    CNumericEditWithSpin* m_pLineSize = nullptr;
    CEditEnter* m_pColourCount = nullptr;
    CEditEnter* m_pTagCount = nullptr;
    CEditEnter* m_pUsedChans = nullptr;
    CEditEnter* m_pHighest = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pReset = nullptr;
    QPushButton* m_pOkButton = nullptr;

    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Changed() { if (!m_bLoading) m_bChanged = 1; }
    CDataDoc* m_pDoc = nullptr;
    int m_Chan = 0;
    COLORREF m_BaseColour = 0;
    int m_bChanged = 0;
    bool m_bLoading = false;
};
