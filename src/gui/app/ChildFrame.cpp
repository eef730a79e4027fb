#include "app/ChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "app/EmptyView.h"
#include "platform/Document.h"

CChildFrame::CChildFrame(std::shared_ptr<CDocument> doc, CDocTemplate* tmpl, QWidget* view, QWidget* parent)
    : QMdiSubWindow(parent), m_pDoc(std::move(doc)), m_pTemplate(tmpl)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view ? view : new CEmptyView(*m_pDoc, this));
    UpdateTitle();
    resize(700, 450);
    // A change of the modified flag shows in the title (one made on another thread, when the window
    // thread next runs).
    m_pDoc->AddModifiedListener(this, [this](bool) { QMetaObject::invokeMethod(this, [this] { UpdateTitle(); }); });
}

CChildFrame::~CChildFrame()
{
    m_pDoc->RemoveModifiedListener(this);
    // The view goes before the document it shows.
    delete widget();
}

void CChildFrame::UpdateTitle()
{
    // A modified document is marked "*" before its name, as in the main window's title.
    QString title = QString::fromStdString(m_pDoc->GetTitle());
    if (m_WindowNumber > 0) title += QStringLiteral(":%1").arg(m_WindowNumber);
    setWindowTitle(m_pDoc->IsModified() ? QStringLiteral("*") + title : title);
    emit TitleChanged(this);
}

void CChildFrame::SetWindowNumber(int n)
{
    if (n == m_WindowNumber) return;
    m_WindowNumber = n;
    UpdateTitle();
}

void CChildFrame::CloseQuietly()
{
    m_bQuiet = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* e)
{
    bool lastWindow = true;
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* w : area->subWindowList()) {
            auto* other = qobject_cast<CChildFrame*>(w);
            if (other && other != this && other->GetDocument() == GetDocument()) lastWindow = false;
        }
    }
    if (!m_bQuiet && lastWindow && !m_pDoc->SaveModified()) {
        e->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(e);
    if (e->isAccepted()) emit FrameClosed(this, m_pDoc.get());
}
