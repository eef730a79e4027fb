#pragma once
// CEventProps ("Add Single Event"): the channel, times, label, flag, value and colour of one event
// that the command then adds.
#include "events/edit/SingleEventEdit.h"
#include "kit/ExTooltipDialog.h"

class CClrButton;
class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QPushButton;

class CEventProps : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventProps(QWidget* parent = nullptr);

    float m_MinDuration = 1.0f;   // the caller sets the sample interval
    float m_OnTime = 0.0f;
    float m_Duration = 1.0f;
    int m_MakePoint = 0;
    std::string m_Label;
    int m_Flag = 0;
    float m_Variable = 0.0f;
    COLORREF m_Colour = 0;
    // The event to add, after OK.
    cNewSingleEvent GetEvent() const;
    void SetColour(COLORREF c);

    CEventChanEdit* m_pChanEdit = nullptr;
    CEditEnter* m_pCount = nullptr;
    CClrButton* m_pColourButton = nullptr;
    CEditEnter* m_pOnEdit = nullptr;
    CEditEnter* m_pDurationEdit = nullptr;
    QCheckBox* m_pPointCheck = nullptr;
    CEditEnter* m_pLabelEdit = nullptr;
    CEditEnter* m_pFlagEdit = nullptr;
    CEditEnter* m_pVariableEdit = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
