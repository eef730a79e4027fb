#pragma once
// CEventHideShow999 ("Hide/Show Events"): the map of all 999 event channels; a click on a channel
// that holds events shows or hides it, a row check shows or hides a hundred channels, the list shows
// exactly the listed ones. It works on the document's flags at once; Cancel puts them back.
#include <array>
#include <string>
#include <vector>

#include "kit/ExTooltipDialog.h"

class CDataDoc;
class CEditEnter;
class CEventChanMapView;
class QPushButton;

class CEventHideShow999 : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventHideShow999(CDataDoc* doc, QWidget* parent = nullptr);

    void ClickCell(int chan);
    void ClickRow(int row);
    void SetAll(int shown);
    void OnListEdited();

    CEventChanMapView* m_pMap = nullptr;
    CEditEnter* m_pListEdit = nullptr;
    CEditEnter* m_pHoverId = nullptr;
    CEditEnter* m_pHoverCount = nullptr;
    CEditEnter* m_pHoverLabel = nullptr;
    QPushButton* m_pHideAll = nullptr;
    QPushButton* m_pShowAll = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;

    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void Refresh();
    CDataDoc* m_pDoc;
    std::vector<int> m_Saved;
    std::array<int, 10> m_RowChecks{};
    std::string m_ListText;
};
