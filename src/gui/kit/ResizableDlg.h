#pragma once
// CResizableDlg: the base of the resizable dialogs. Its opening size is the smallest size the user
// may drag it to; it shows a size grip when it has a sizing border (the default). Derived dialogs
// place their controls with Qt layouts; OnSize is called on every resize after initialisation.
#include <QSize>

#include "kit/ExTooltipDialog.h"

class CResizableDlg : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CResizableDlg(QWidget* parent = nullptr);

    void SetMinSize(const QSize& size) { m_MinSize = size; }
    QSize GetMinSize() const { return m_MinSize; }
    // Without a sizing border the dialog keeps its opening size and shows no size grip.
    void SetSizingBorder(bool sizing) { m_bSizingBorder = sizing; }
    bool HasSizingBorder() const { return m_bSizingBorder; }
    // True until OnInitDialog has run.
    bool IsBeforeInit() const { return m_bBeforeInit; }

protected:
    bool OnInitDialog() override;
    void OnFilledSize(const QSize& need) override;
    void resizeEvent(QResizeEvent* e) override;
    // The client size changed (after initialisation only).
    virtual void OnSize(int cx, int cy) { (void)cx; (void)cy; }
    // After OnInitDialog hid controls of the layout: the window's height, and the smallest height
    // when it came from the opening, shrink to what the controls still shown ask for, so that no
    // empty band is left where the hidden ones were.
    void ShrinkToShownControls();

    QSize m_MinSize{-1, -1};
    bool m_bBeforeInit = true;
    bool m_bSizingBorder = true;
    bool m_bMinFromOpening = false;   // no minimum given: the opening size is the smallest
};
