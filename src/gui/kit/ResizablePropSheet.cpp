/*
 * Builds a tabbed sheet or a wizard from the collected pages when it opens, and lets the pages
 * decide whether they may be left. Tab clicks, Back and Next all end in SetActivePage, which asks
 * the current page, initialises the next one, shows it and then notifies it. m_bSwitching keeps
 * the sheet's own tab changes from entering that path again. Wizard mode has to be chosen before
 * OnInitDialog, which creates the widgets for one mode only.
 */
#include "kit/ResizablePropSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kit/ExTTPropertyPage.h"

CResizablePropSheet::CResizablePropSheet(const QString& caption, QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(caption);
}

void CResizablePropSheet::AddPage(CExTTPropertyPage* page)
{
    if (!page) return;
    page->SetSheet(this);
    m_Pages.emplace_back(page);
    // Both containers are null until OnInitDialog, which adds the waiting pages itself; a page
    // added later goes straight into the one that exists.
    if (m_pStack) m_pStack->addWidget(page);
    if (m_pTabs) m_pTabs->addTab(page, page->GetCaption());
}

CExTTPropertyPage* CResizablePropSheet::GetPage(int index) const
{
    return index >= 0 && index < int(m_Pages.size()) ? m_Pages[index].data() : nullptr;
}

CExTTPropertyPage* CResizablePropSheet::GetActivePage() const { return GetPage(m_nActive); }

bool CResizablePropSheet::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (m_bWizard) {
        m_pStack = new QStackedWidget(this);
        for (const auto& p : m_Pages)
            if (p) m_pStack->addWidget(p);
        m_pLine = new QFrame(this);
        m_pLine->setFrameShape(QFrame::HLine);
        m_pLine->setFrameShadow(QFrame::Sunken);
        m_pBackButton = new QPushButton(QStringLiteral("< Back"), this);
        m_pNextButton = new QPushButton(QStringLiteral("Next >"), this);
        m_pFinishButton = new QPushButton(QStringLiteral("Finish"), this);
        m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        m_pNextButton->setDefault(true);
        for (QPushButton* b : {m_pBackButton, m_pNextButton, m_pFinishButton, m_pCancelButton}) buttons->addWidget(b);
        connect(m_pBackButton, &QPushButton::clicked, this, &CResizablePropSheet::OnBack);
        connect(m_pNextButton, &QPushButton::clicked, this, &CResizablePropSheet::OnNext);
        connect(m_pFinishButton, &QPushButton::clicked, this, &CResizablePropSheet::OnFinish);
        layout->addWidget(m_pStack, 1);
        layout->addWidget(m_pLine);
        SetWizardButtons(PSWIZB_NEXT);
    } else {
        m_pTabs = new QTabWidget(this);
        for (const auto& p : m_Pages)
            if (p) m_pTabs->addTab(p, p->GetCaption());
        // Connected after the tabs are filled: adding the first tab emits currentChanged, which
        // would activate a page before the sheet is set up.
        connect(m_pTabs, &QTabWidget::currentChanged, this, &CResizablePropSheet::OnTabChanged);
        m_pOkButton = new QPushButton(QStringLiteral("OK"), this);
        m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        m_pOkButton->setDefault(true);
        buttons->addWidget(m_pOkButton);
        buttons->addWidget(m_pCancelButton);
        connect(m_pOkButton, &QPushButton::clicked, this, &CResizablePropSheet::OnOk);
        layout->addWidget(m_pTabs, 1);
    }
    connect(m_pCancelButton, &QPushButton::clicked, this, &CResizablePropSheet::OnCancelClicked);
    layout->addLayout(buttons);
    adjustSize();
    CExTooltipDialog::OnInitDialog();
    // Recorded before the first page is activated; from here OnFilledSize can only raise this
    // minimum, never lower it.
    m_MinSize = size();
    setMinimumSize(m_MinSize);
    setSizeGripEnabled(true);
    if (!m_Pages.empty()) SetActivePage(0);
    return true;
}

void CResizablePropSheet::OnFilledSize(const QSize& need)
{
    m_MinSize = m_MinSize.expandedTo(need);
    setMinimumSize(m_MinSize);
}

bool CResizablePropSheet::SetActivePage(int index)
{
    CExTTPropertyPage* next = GetPage(index);
    // Checked before the current page is asked, so an invalid index or a deleted page leaves
    // everything as it was.
    if (!next) return false;
    // Asking for the page already active skips OnKillActive, and at opening, with m_nActive at -1,
    // there is no page to ask.
    if (CExTTPropertyPage* cur = GetActivePage(); cur && index != m_nActive && !cur->OnKillActive()) return false;
    next->EnsureInitialised();
    m_nActive = index;
    // setCurrentWidget emits currentChanged at once; without the flag OnTabChanged would call back
    // into this method.
    m_bSwitching = true;
    if (m_pStack) m_pStack->setCurrentWidget(next);
    if (m_pTabs) m_pTabs->setCurrentWidget(next);
    m_bSwitching = false;
    next->OnSetActive();
    return true;
}

void CResizablePropSheet::OnTabChanged(int index)
{
    if (m_bSwitching) return;
    // The page is looked up by widget, since tab and page numbers can differ: if page 1 of three
    // was deleted before opening, tab 1 shows page 2.
    int pageIndex = -1;
    for (int i = 0; i < int(m_Pages.size()); ++i)
        if (m_Pages[i] == m_pTabs->widget(index)) pageIndex = i;
    if (!SetActivePage(pageIndex) && GetActivePage()) {
        m_bSwitching = true;
        m_pTabs->setCurrentWidget(GetActivePage());   // the page being left refused
        m_bSwitching = false;
    }
}

void CResizablePropSheet::SetWizardButtons(unsigned flags)
{
    // A call before the buttons exist has no effect, and OnInitDialog then starts with Next alone
    // enabled.
    if (!m_bWizard || !m_pBackButton) return;
    m_pBackButton->setEnabled(flags & PSWIZB_BACK);
    // Next and Finish replace each other. For example, flags 5 (back and finish) enable Back, hide
    // Next and make an enabled Finish the default; flags 8 show Finish greyed.
    const bool finish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    m_pNextButton->setVisible(!finish);
    m_pNextButton->setEnabled(flags & PSWIZB_NEXT);
    m_pFinishButton->setVisible(finish);
    m_pFinishButton->setEnabled(flags & PSWIZB_FINISH);
    (finish ? m_pFinishButton : m_pNextButton)->setDefault(true);
}

void CResizablePropSheet::OnBack()
{
    CExTTPropertyPage* cur = GetActivePage();
    if (!cur) return;
    const int r = cur->OnWizardBack();
    if (r == -1) return;
    // The page's answer 0 means the neighbouring page, -1 means stay, and another value is a page
    // index. On page 0 the answer 0 gives index -1, which SetActivePage refuses, so nothing moves.
    SetActivePage(r == 0 ? m_nActive - 1 : r);
}

void CResizablePropSheet::OnNext()
{
    CExTTPropertyPage* cur = GetActivePage();
    if (!cur) return;
    const int r = cur->OnWizardNext();
    if (r == -1) return;
    // Read as in OnBack; 0 on the last page gives an index past the end, which SetActivePage also
    // refuses.
    SetActivePage(r == 0 ? m_nActive + 1 : r);
}

void CResizablePropSheet::OnFinish()
{
    CExTTPropertyPage* cur = GetActivePage();
    if (cur && !cur->OnWizardFinish()) return;
    // A result code of its own lets the caller tell a finished wizard from a cancelled one.
    done(ID_WIZFINISH);
}

void CResizablePropSheet::OnOk()
{
    CExTTPropertyPage* cur = GetActivePage();
    // Only the active page is asked, because a page left earlier had to agree through OnKillActive
    // at that time.
    if (cur && !cur->OnKillActive()) return;
    // Each page that still exists gets OnOK, including those never activated.
    for (const auto& p : m_Pages)
        if (p) p->OnOK();
    accept();
}

void CResizablePropSheet::OnCancelClicked()
{
    // Cancelling tells the pages but gives them no way to refuse.
    for (const auto& p : m_Pages)
        if (p) p->OnCancel();
    reject();
}
