#pragma once
// CSetEventCol ("Set Event Colours"): the colour, the target channel and the time ranges whose events
// take it: typed times, each event of a marker channel, or the visible screen.
#include <array>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class QPushButton;
class QRadioButton;

class CSetEventCol : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CSetEventCol(CDataDoc* doc, QWidget* parent = nullptr);
    int GetTargetChan() const;
    int GetMarkerChan() const;
    void SetColour(COLORREF c);

    int m_Mode = 0;
    float m_First = 0.0f;
    float m_Last = 100.0f;
    COLORREF m_Colour = 0;

    CClrButton* m_pColourButton = nullptr;
    CEventChanEdit* m_pTargetEdit = nullptr;
    CEditEnter* m_pTargetCount = nullptr;
    CEventChanEdit* m_pMarkerEdit = nullptr;
    CEditEnter* m_pMarkerCount = nullptr;
    std::array<QRadioButton*, 3> m_pMode{};
    CEditEnter* m_pFirstEdit = nullptr;
    CEditEnter* m_pLastEdit = nullptr;
    QPushButton* m_pOkButton = nullptr;

    void accept() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnMode();
    CDataDoc* m_pDoc;
};
