#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/NumberLists.h"
#include "app/Shell.h"
#include "platform/Document.h"

namespace {

// A status-bar pane of a set width while it shows a text, and of none while it is empty.
class CStatusPane : public QLabel {
public:
    CStatusPane(int width, QWidget* parent) : QLabel(parent), m_Width(width)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {text().isEmpty() ? 0 : m_Width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_Width;
};

}   // namespace

CMainFrame::CMainFrame(CShell& shell, QWidget* parent)
    : QMainWindow(parent), m_Shell(shell), m_pMdiArea(new QMdiArea(this)), m_Actions(*this, shell.Commands())
{
    setWindowTitle(QStringLiteral("Skelmora"));
    setObjectName(QStringLiteral("MainFrame"));
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    m_Actions.Build();

    // Status bar: the message pane, then two panes as wide as their longest texts while they show one;
    // an empty pane takes no room from the prompts of the message pane.
    QStatusBar* bar = statusBar();
    const QFontMetrics fm(bar->font());
    m_pPane1 = new CStatusPane(
        fm.horizontalAdvance(QStringLiteral("Merge events by dragging around them with mouse. Esc to stop.")) + 8, bar);
    m_pPane2 = new CStatusPane(fm.horizontalAdvance(QStringLiteral("event: w (23)")) + 8, bar);
    bar->addPermanentWidget(m_pPane1);
    bar->addPermanentWidget(m_pPane2);
    bar->showMessage(tr("Ready"));

    // Fonts: the small 8-point face and the 11-point face of new scale bars, drawn in black.
    m_SmallFont = QFont(QStringLiteral("MS Sans Serif"), 8);
    m_ScaleBarFont.lfHeight = -11 * logicalDpiY() / 72;
    m_ScaleBarFont.lfWeight = 400;
    m_ScaleBarFont.lfOutPrecision = 3;    // string precision
    m_ScaleBarFont.lfClipPrecision = 4;   // stroke precision
    m_ScaleBarFont.lfQuality = 1;         // draft
    m_ScaleBarFont.lfPitchAndFamily = 0x20;   // Swiss
    m_ScaleBarFont.SetFaceName("Verdana");

    setAcceptDrops(true);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    if (QMenu* window = m_Actions.FindMenu(QStringLiteral("Window")))
        connect(window, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    m_Actions.ShowDocumentMenus(false);
    // The first start: 1,200 x 800 where the screen has room, at its top left.
    resize(1200, 800);
    if (const QScreen* s = screen()) move(s->availableGeometry().topLeft());
    FitIntoScreen();
}

void CMainFrame::FitIntoScreen()
{
    if (isMaximized() || isFullScreen()) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    // The window manager's borders: those it has given, else (not yet shown) room for a title bar.
    const QRect g = geometry(), f = frameGeometry();
    QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!isVisible() || testAttribute(Qt::WA_DontShowOnScreen))
        m = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    const QSize room(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
    const QSize size(std::min(g.width(), room.width()), std::min(g.height(), room.height()));
    const int x = std::clamp(g.left(), avail.left() + m.left(), avail.left() + m.left() + room.width() - size.width());
    const int y = std::clamp(g.top(), avail.top() + m.top(), avail.top() + m.top() + room.height() - size.height());
    if (QRect(QPoint(x, y), size) != g) setGeometry(x, y, size.width(), size.height());
}

void CMainFrame::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window manager gives the borders after the window shows: fitted again once it has.
    QTimer::singleShot(0, this, &CMainFrame::FitIntoScreen);
    QTimer::singleShot(300, this, &CMainFrame::FitIntoScreen);
}

CMainFrame::~CMainFrame()
{
    m_Shell.Commands().Host().DeleteOwnedWindows();
    m_Shell.Commands().StopUpdates();
}

CChildFrame* CMainFrame::CreateChildFrame(std::shared_ptr<CDocument> doc, CDocTemplate* tmpl)
{
    CDocument& d = *doc;
    QWidget* view = tmpl ? tmpl->CreateView(d, nullptr) : nullptr;
    auto* frame = new CChildFrame(std::move(doc), tmpl, view);
    m_pMdiArea->addSubWindow(frame);
    connect(frame, &CChildFrame::FrameClosed, &m_Shell, &CShell::OnFrameClosed);
    connect(frame, &CChildFrame::FrameClosed, this,
            [this](CChildFrame* f, CDocument* closed) { NumberWindows(closed, f); });
    connect(frame, &CChildFrame::TitleChanged, this, [this](CChildFrame* f) {
        if (f == GetActiveChildFrame()) UpdateTitle();
        UpdateWindowMenu();
    });
    // Later windows follow the active one (the area maximises them on activation when it is).
    if (m_bKeepWindowState && !m_bFirstChildShown && m_bChildMaximised) frame->showMaximized();
    else frame->show();
    m_bFirstChildShown = true;
    NumberWindows(&d);
    m_pMdiArea->setActiveSubWindow(frame);
    // The focus too: when a dialog of the opening (a chooser, a port) has just closed, the frame
    // gives the focus back to its focus widget, and the area activates the window holding it.
    if (QWidget* w = frame->widget())
        w->setFocus(Qt::OtherFocusReason);
    else
        frame->setFocus(Qt::OtherFocusReason);
    return frame;
}

CChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // The current window, which the area keeps while the program is not the active application (its
    // active window is then none).
    return qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow());
}

CDocument* CMainFrame::GetActiveDocument() const
{
    CChildFrame* f = GetActiveChildFrame();
    return f ? f->GetDocument() : nullptr;
}

QList<CChildFrame*> CMainFrame::GetChildFrames(const CDocument* doc) const
{
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
        auto* f = qobject_cast<CChildFrame*>(w);
        if (f && (!doc || f->GetDocument() == doc)) frames.append(f);
    }
    return frames;
}

void CMainFrame::NumberWindows(const CDocument* doc, const CChildFrame* closing)
{
    QList<CChildFrame*> frames = GetChildFrames(doc);
    frames.removeAll(const_cast<CChildFrame*>(closing));
    for (int i = 0; i < frames.size(); ++i) frames[i]->SetWindowNumber(frames.size() > 1 ? i + 1 : 0);
}

void CMainFrame::SetStatusText(const QString& text) { m_pPane1->setText(text); }

void CMainFrame::SetEventPaneText(int channel)
{
    m_pPane2->setText(channel >= 0 ? QStringLiteral("event: ") + QString::fromStdString(EventChanLabel(channel)) : QString());
}

void CMainFrame::SetAcqTemplates(CDocTemplate* mic, CDocTemplate* ard, CDocTemplate* genBoard, CDocTemplate* refr)
{
    m_AcqTemplates = {mic, ard, genBoard, refr};
}

bool CMainFrame::event(QEvent* e)
{
    if (auto* m = CPrivateMessageEvent::From(e)) {
        m->m_Result = OnPrivateMessage(*m);
        return true;
    }
    return QMainWindow::event(e);
}

LRESULT CMainFrame::OnPrivateMessage(const CPrivateMessageEvent& m)
{
    if (m.m_Message == REWRITE_FILE) m_Shell.OnRewriteFile(m.m_wParam);
    return 0;
}

void CMainFrame::UpdateTitle()
{
    CChildFrame* active = GetActiveChildFrame();
    setWindowTitle(active ? QStringLiteral("Skelmora - ") + active->windowTitle() : QStringLiteral("Skelmora"));
}

void CMainFrame::UpdateWindowMenu()
{
    QMenu* menu = m_Actions.FindMenu(QStringLiteral("Window"));
    if (!menu) return;
    qDeleteAll(m_WindowListActions);
    m_WindowListActions.clear();
    if (!m_pWindowListSeparator) m_pWindowListSeparator = menu->addSeparator();
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    m_pWindowListSeparator->setVisible(!windows.isEmpty());
    QMdiSubWindow* active = m_pMdiArea->currentSubWindow();
    for (int i = 0; i < windows.size(); ++i) {
        const QString title = QString(windows[i]->windowTitle()).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(windows[i] == active);
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(windows[i])] {
            if (!w) return;
            if (w->isMinimized()) w->showNormal();
            m_pMdiArea->setActiveSubWindow(w);
            UpdateWindowMenu();
        });
        m_WindowListActions.append(a);
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow*)
{
    CChildFrame* active = GetActiveChildFrame();
    m_Actions.ShowDocumentMenus(active != nullptr || !GetChildFrames().isEmpty());
    UpdateWindowMenu();
    UpdateTitle();
    m_Shell.Commands().UpdateAll();
    emit ActiveChildChanged(active);
}

namespace {
const char* const kWindowSection = "Window";
const char* const kFrameGeometry = "Frame geometry";
const char* const kFrameState = "Frame state";
const char* const kChildMaximised = "Document windows maximised";
} // namespace

void CMainFrame::RestoreWindowState(QSettings& settings)
{
    m_bKeepWindowState = true;
    settings.beginGroup(QString::fromLatin1(kWindowSection));
    // A geometry or state that does not restore (another Qt, a broken value) leaves the defaults.
    if (const QByteArray g = settings.value(QString::fromLatin1(kFrameGeometry)).toByteArray(); !g.isEmpty())
        restoreGeometry(g);
    if (const QByteArray st = settings.value(QString::fromLatin1(kFrameState)).toByteArray(); !st.isEmpty())
        restoreState(st);
    // A window kept on a larger screen still fits this one.
    FitIntoScreen();
    m_bChildMaximised = settings.value(QString::fromLatin1(kChildMaximised), true).toBool();
    settings.endGroup();
}

void CMainFrame::SaveWindowState(QSettings& settings)
{
    if (CChildFrame* active = GetActiveChildFrame()) m_bChildMaximised = active->isMaximized();
    settings.beginGroup(QString::fromLatin1(kWindowSection));
    settings.setValue(QString::fromLatin1(kFrameGeometry), saveGeometry());
    settings.setValue(QString::fromLatin1(kFrameState), saveState());
    settings.setValue(QString::fromLatin1(kChildMaximised), m_bChildMaximised);
    settings.endGroup();
    settings.sync();
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    if (!m_Shell.CanCloseAllDocuments()) {
        e->ignore();
        return;
    }
    // Every other window of the program closes first (analysis windows, graphs, reports): the program
    // ends with its main window. One that refuses (it has asked its own question) keeps the program.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (!w->close()) {
            e->ignore();
            return;
        }
    }
    // The windows go with their documents: their state is taken first.
    if (CChildFrame* active = GetActiveChildFrame()) m_bChildMaximised = active->isMaximized();
    m_Shell.CloseAllDocuments();
    e->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    m_Shell.OnDropFiles(paths);
}
