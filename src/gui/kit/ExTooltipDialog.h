#pragma once
// CExTooltipDialog: the base of the program's dialogs. It adds
//  - tooltips that each dialog registers for its controls (AddToolTip);
//  - an optional caption set by the opener (m_Title) that replaces the dialog's own;
//  - an optional placement beside a rectangle in screen coordinates (m_PlaceRect), as a rule the
//    opener's own window: the dialog goes to the rectangle's left when there is room, else to its
//    right, else stays where it is; all four coordinates 0 switch placement off;
//  - OnInitDialog, run once just before the dialog is first shown, and the dialog data exchange
//    (DoDataExchange, UpdateData) of kit/DataExchange.h.
// DoModal runs the dialog and returns IDOK or IDCANCEL; accept() first saves and validates the
// controls (UpdateData(true)) and does not close when that fails or an edit has just refused an entry.
#include <QDialog>
#include <QRect>

#include "kit/DataExchange.h"

class CExTooltipDialog : public QDialog {
    Q_OBJECT
public:
    explicit CExTooltipDialog(QWidget* parent = nullptr);
    ~CExTooltipDialog() override;

    // Runs the dialog modally; IDOK, IDCANCEL or the code given to EndDialog.
    int DoModal();
    void EndDialog(int result);
    bool UpdateData(bool saveAndValidate = true);

    // The tip shown for control.
    void AddToolTip(QWidget* control, const QString& text);

    // Where the dialog goes, given the placement rectangle R, its own window rectangle D and the
    // desktop S (rectangles with exclusive right and bottom edges): the new window rectangle.
    static QRect PlaceBeside(const QRect& r, const QRect& d, const QRect& s);
    static bool IsAllZero(const QRect& r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

    QRect m_PlaceRect{0, 0, 0, 0};   // screen coordinates; all zero: no placement
    QString m_Title;                 // not empty: replaces the caption

protected:
    // Runs once, before the dialog is first shown, its size already laid out. Derived dialogs call
    // the base first. Returns true (the focus goes to the first control) or false (it was set).
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // True once OnInitDialog has begun.
    bool IsInitialised() const { return m_bInitDone; }
    // The controls have been filled (after OnInitDialog, and again once shown): need is the least
    // size the layout asks for with them as they are, within the screen. Bases that fix a minimum
    // or fixed size at opening widen it here; the window itself grows to need after.
    virtual void OnFilledSize(const QSize& need) { (void)need; }
    // Drops the size hints the layouts keep, after the controls have been filled, and grows the
    // window to what they now need.
    void RefreshSizeHints();

private:
    // The room a window has on its screen.
    QSize ScreenRoom() const;
    // Widens and heightens the window up to its size hint, within the screen.
    void GrowToSizeHint();
    bool m_bInitDone = false;
    bool m_bShownOnce = false;
};

// Widens window (a top-level window with a title bar) so that its whole caption shows beside the
// title bar's icon and buttons.
void FitCaption(QWidget* window);
