#pragma once
// CViewSize ("Display Size"): the number of pixels of a view's client area, 20 to 2000 each way.
// The trace view and the scope view open it with their current size and apply the answer.
#include "kit/ExTooltipDialog.h"

class CEditEnter;

class CViewSize : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CViewSize(QWidget* parent = nullptr);
    static constexpr int kMinPixels = 20;
    static constexpr int kMaxPixels = 2000;

    int m_HorzPixels = 0;
    int m_VertPixels = 0;

    CEditEnter* HorzEdit() const { return m_pHorz; }
    CEditEnter* VertEdit() const { return m_pVert; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pHorz = nullptr;
    CEditEnter* m_pVert = nullptr;
};
