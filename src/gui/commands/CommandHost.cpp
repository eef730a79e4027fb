#include "commands/CommandHost.h"

#include "commands/CommandTable.h"
#include "platform/Document.h"

CDocument* CCommandHost::ActiveDocument() const { return m_ActiveDocument ? m_ActiveDocument() : nullptr; }

CDataDoc* CCommandHost::ActiveDataDoc() const
{
    CDocument* doc = ActiveDocument();
    return doc ? doc->AsDataDoc() : nullptr;
}

QWidget* CCommandHost::ActiveMainView() const { return m_ActiveMainView ? m_ActiveMainView() : nullptr; }

QWidget* CCommandHost::MainWindow() const { return m_MainWindow ? m_MainWindow() : nullptr; }

QWidget* CCommandHost::OwnedWindow(EOwnedWnd slot) const
{
    return slot >= 1 && slot <= kOwnedWndCount ? m_Owned[std::size_t(slot)].data() : nullptr;
}

void CCommandHost::SetOwnedWindow(EOwnedWnd slot, QWidget* window)
{
    const bool valid = slot >= 1 && slot <= kOwnedWndCount;
    if (valid) m_Owned[std::size_t(slot)] = window;
    if (window) {
        // A widget says it is destroyed before its guards clear: the slot lets go of it here (unless a
        // newer window of the kind has taken the slot meanwhile).
        QObject::connect(window, &QObject::destroyed, &m_Table, [this, valid, slot, window] {
            if (valid && m_Owned[std::size_t(slot)].data() == window) m_Owned[std::size_t(slot)].clear();
            UpdateCommands();
        });
    }
    UpdateCommands();
}

void CCommandHost::DeleteOwnedWindows()
{
    for (QPointer<QWidget>& w : m_Owned) delete w.data();
}

QWidget* CCommandHost::ShowInSlot(EOwnedWnd slot, QWidget* window)
{
    if (!window) return nullptr;
    // A window of the main window: it stays in front of it (a run that reopens the document activates
    // the main window) and goes with it.
    QWidget* main = MainWindow();
    if (main && main != window && !window->parentWidget()) window->setParent(main, window->windowFlags() | Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    SetOwnedWindow(slot, window);
    window->show();
    return window;
}

QWidget* CCommandHost::RunModelessWindow(EOwnedWnd slot, const WindowFactory& create)
{
    if (QWidget* open = OwnedWindow(slot)) {
        if (open->isMinimized()) open->showNormal();
        else open->raise();
        open->activateWindow();
        return open;
    }
    return ShowInSlot(slot, create ? create() : nullptr);
}

QWidget* CCommandHost::OpenModelessWindow(EOwnedWnd slot, const WindowFactory& create)
{
    QWidget* window = ShowInSlot(slot, create ? create() : nullptr);
    return window ? window : OwnedWindow(slot);
}

void CCommandHost::UpdateCommands() { m_Table.UpdateAll(); }

void CCommandHost::NoteCommandWindow(int id, QWidget* window)
{
    m_Table.NoteOpenedWindow(id, window);
}
