/*
 * Hosts property pages as tabs in a dock window and gives them the activation calls of a property
 * sheet. Tab clicks arrive in OnTabChanged and go through SetActivePage, which lets the page being
 * left refuse. m_pActive is the page last activated, which can briefly differ from the tab Qt
 * shows. m_bSwitching marks tab changes made by this code, so that OnTabChanged ignores them.
 * Create must come before pages are added.
 */
#include "kit/PropSheetBar.h"

#include <QPainter>
#include <QTabWidget>

#include "kit/ExTTPropertyPage.h"

namespace {
constexpr int kMarginX = 6;
constexpr int kMarginY = 3;

// The docked gripper: the title, then two raised lines to the right edge.
class CBarTitle : public QWidget {
public:
    explicit CBarTitle(CPropSheetBar* bar) : QWidget(bar), m_pBar(bar)
    {
        m_Font = QFont(QStringLiteral("Arial"));
        m_Font.setPixelSize(14);
        m_Font.setWeight(QFont::Normal);
        m_Font.setStyleHint(QFont::SansSerif);
    }
    QSize sizeHint() const override { return {100, QFontMetrics(m_Font).height() + 2 * kMarginY}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setFont(m_Font);
        const QFontMetrics fm(m_Font);
        p.setPen(palette().buttonText().color());
        p.drawText(kMarginX, kMarginY + fm.ascent(), m_pBar->GetTitle());
        // The margin cancels out: a title 50 pixels wide ends at 56 and the lines start at 62.
        const int x0 = kMarginX + fm.horizontalAdvance(m_pBar->GetTitle()) + 12 - kMarginX;
        const int x1 = width() - 10;
        for (const int y : {7, 11}) {
            // A title that reaches the right end leaves no room for the lines.
            if (x1 <= x0) break;
            p.setPen(Qt::white);
            p.drawLine(x0, y, x1, y);
            p.drawLine(x0, y, x0, y + 3);
            p.setPen(QColor(128, 128, 128));
            p.drawLine(x0, y + 3, x1, y + 3);
            p.drawLine(x1, y, x1, y + 3);
        }
    }

private:
    CPropSheetBar* m_pBar;
    QFont m_Font;
};
} // namespace

CPropSheetBar::CPropSheetBar(QWidget* parent) : QDockWidget(parent)
{
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);   // no close box
    connect(this, &QDockWidget::topLevelChanged, this, &CPropSheetBar::OnTopLevelChanged);
}

bool CPropSheetBar::Create(const QString& title, QWidget* parent)
{
    if (parent && parentWidget() != parent) setParent(parent);
    m_Title = title;
    setWindowTitle(title);
    m_pSheet = new QTabWidget(this);
    m_pSheet->setWindowTitle(title);
    setWidget(m_pSheet);
    connect(m_pSheet, &QTabWidget::currentChanged, this, &CPropSheetBar::OnTabChanged);
    // The signal comes only when the state changes, so the first title bar is set by hand.
    OnTopLevelChanged(isFloating());
    return true;
}

void CPropSheetBar::AddPage(CExTTPropertyPage* page)
{
    if (!m_pSheet || !page) return;
    // Adding the first tab makes it current and emits currentChanged; the flag leaves its
    // activation to the code below.
    m_bSwitching = true;
    m_pSheet->addTab(page, page->GetCaption());
    m_bSwitching = false;
    if (!m_pActive) {
        m_pActive = page;
        page->EnsureInitialised();
        page->OnSetActive();
    }
}

void CPropSheetBar::RemovePage(CExTTPropertyPage* page)
{
    if (!m_pSheet || !page) return;
    const int index = m_pSheet->indexOf(page);
    if (index < 0) return;
    m_bSwitching = true;
    m_pSheet->removeTab(index);
    m_bSwitching = false;
    if (m_pActive == page) {
        // Cleared first, so SetActivePage does not ask the removed page for leave to go. removeTab
        // does not delete the page.
        m_pActive = nullptr;
        if (auto* next = qobject_cast<CExTTPropertyPage*>(m_pSheet->currentWidget())) SetActivePage(next);
    }
}

CExTTPropertyPage* CPropSheetBar::GetActivePage() const
{
    return m_pActive;
}

bool CPropSheetBar::SetActivePage(CExTTPropertyPage* page)
{
    if (!m_pSheet || !page || m_pSheet->indexOf(page) < 0) return false;
    // Asked before anything changes, so a refusal leaves m_pActive and the tab as they were.
    if (m_pActive && m_pActive != page && !m_pActive->OnKillActive()) return false;
    m_pActive = page;
    m_bSwitching = true;
    m_pSheet->setCurrentWidget(page);
    m_bSwitching = false;
    page->EnsureInitialised();
    page->OnSetActive();
    return true;
}

void CPropSheetBar::OnTabChanged(int index)
{
    if (m_bSwitching) return;
    auto* next = qobject_cast<CExTTPropertyPage*>(m_pSheet->widget(index));
    if (next && SetActivePage(next)) return;
    // Qt has already switched the tab when this signal arrives, so a refusal has to switch it
    // back.
    if (m_pActive) {
        m_bSwitching = true;
        m_pSheet->setCurrentWidget(m_pActive);   // the page being left refused
        m_bSwitching = false;
    }
}

void CPropSheetBar::OnTopLevelChanged(bool floating)
{
    // Docked: our own gripper with the title; floating: the standard frame title.
    if (floating) {
        if (QWidget* old = titleBarWidget()) {
            // A null widget brings back the standard title but does not delete ours, hence
            // deleteLater.
            setTitleBarWidget(nullptr);
            old->deleteLater();
        }
    } else if (!titleBarWidget()) {
        setTitleBarWidget(new CBarTitle(this));
    }
}
