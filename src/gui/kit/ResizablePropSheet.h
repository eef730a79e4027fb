#pragma once
// CResizablePropSheet: a modal property sheet (pages on tabs, with OK and Cancel) or, in wizard mode,
// a wizard (one page at a time above a separator line and the Back, Next, Finish and Cancel buttons).
// It has a sizing border and grip; its opening size is the smallest size the user may drag it to,
// and the pages, tabs, line and buttons follow its size through the layout, so a page shown for the
// first time after a resize opens at the enlarged size.
#include <QPointer>
#include <vector>

#include "kit/ExTooltipDialog.h"

class CExTTPropertyPage;
class QFrame;
class QPushButton;
class QStackedWidget;
class QTabWidget;

class CResizablePropSheet : public CExTooltipDialog {
    Q_OBJECT
public:
    enum WizardButtons { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };
    enum { ID_WIZFINISH = 0x3025 };

    explicit CResizablePropSheet(const QString& caption = {}, QWidget* parent = nullptr);

    // Pages are not owned until the sheet is shown (they then become its children).
    void AddPage(CExTTPropertyPage* page);
    void SetWizardMode() { m_bWizard = true; }
    bool IsWizard() const { return m_bWizard; }
    int GetPageCount() const { return int(m_Pages.size()); }
    CExTTPropertyPage* GetPage(int index) const;
    CExTTPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    // Leaves the active page (which may refuse) and shows page index. False when refused or invalid.
    bool SetActivePage(int index);
    void SetWizardButtons(unsigned flags);
    QSize GetMinSize() const { return m_MinSize; }

    QPushButton* m_pBackButton = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QPushButton* m_pFinishButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;

protected:
    // The smallest size holds the first page as it was filled at opening.
    void OnFilledSize(const QSize& need) override;
    bool OnInitDialog() override;

private:
    void OnBack();
    void OnNext();
    void OnFinish();
    void OnOk();
    void OnCancelClicked();
    void OnTabChanged(int index);

    std::vector<QPointer<CExTTPropertyPage>> m_Pages;
    bool m_bWizard = false;
    int m_nActive = -1;
    bool m_bSwitching = false;
    QTabWidget* m_pTabs = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QFrame* m_pLine = nullptr;
    QSize m_MinSize{0, 0};
};
