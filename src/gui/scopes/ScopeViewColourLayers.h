#pragma once
// CScopeViewColourLayers ("Colour Layering"): the order in which the scope view draws its sweeps:
// in time order, in reverse, or by the colour groups of their trigger events with up to five
// chosen colours stacked (the first list on top), optionally leaving every other colour out.
#include <vector>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class QComboBox;
class QPushButton;
class QRadioButton;

class CScopeViewColourLayers : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CScopeViewColourLayers(QWidget* parent = nullptr);

    std::vector<COLORREF> m_Colours;        // the colours offered, numbered from 1
    std::vector<COLORREF> m_LayerColours;   // the current layers, bottom first
    int m_LayerSel[5] = {-1, -1, -1, -1, -1};
    int m_Layering = 0;
    bool m_bByEventColour = false;

    QComboBox* List(int i) const { return m_pList[i]; }
    QPushButton* ResetButton(int i) const { return m_pReset[i]; }
    QRadioButton* LayeringRadio(int i) const { return m_pRadio[i]; }

    void accept() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableLists();

    QRadioButton* m_pRadio[4] = {};
    QComboBox* m_pList[5] = {};
    QPushButton* m_pReset[5] = {};
};
