#pragma once
// CShowHideEvents ("Hide/Show Events"): the 26 lettered channels, each with its shown box, its event
// count and its label; OK writes the boxes back.
#include <array>

#include "kit/ExTooltipDialog.h"

class CDataDoc;
class QCheckBox;
class QPushButton;

class CShowHideEvents : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CShowHideEvents(CDataDoc* doc, QWidget* parent = nullptr);
    std::array<QCheckBox*, 26> m_pShown{};
    QPushButton* m_pOkButton = nullptr;
    void accept() override;

private:
    CDataDoc* m_pDoc;
};
