#pragma once
// CCommandHost: what command handlers of every subsystem use from the program around them, without
// including the shell: the active document, the active main trace view, the main window (the parent
// of dialogs) and the main frame's modeless windows, one slot per kind (EOwnedWnd).
//
// Handler patterns of the document's commands:
//   M (modal dialog): construct it, DoModal, read it back; no helper needed.
//   W (modeless window, one of its kind): host.RunModelessWindow(slot, factory) opens the window when
//     its slot is empty, else brings the open one forward (restored when minimised).
//   N (new modeless window): host.OpenModelessWindow(slot, factory) opens another window of that
//     kind whether or not one is open; the command's row says whether it stays disabled meanwhile.
// A command's row names its slot and its rule (CCommandTable: .Window(slot, rule)), and its handler
// opens the window through SCommandContext::OpenWindow, which picks W or N by that rule.
//   T (transform) and E (event operation): the dialog runs modally, then the transform runner or the
//     event-operation runner of the core does the work; the helpers that join them live beside the
//     dialog bases (src/gui/transforms, src/gui/events/edit).
// A window in a slot is deleted when it closes, and its slot empties itself when it is destroyed;
// every opening or closing brings the commands' enabling up to date.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "commands/OwnedWindows.h"

class CCommandTable;
class CDataDoc;
class CDocument;

class CCommandHost {
public:
    using WindowFactory = std::function<QWidget*()>;

    explicit CCommandHost(CCommandTable& table) : m_Table(table) {}
    CCommandHost(const CCommandHost&) = delete;
    CCommandHost& operator=(const CCommandHost&) = delete;

    // Installed by the program at start-up (tests install their own).
    void SetActiveDocumentSource(std::function<CDocument*()> source) { m_ActiveDocument = std::move(source); }
    void SetActiveMainViewSource(std::function<QWidget*()> source) { m_ActiveMainView = std::move(source); }
    void SetMainWindowSource(std::function<QWidget*()> source) { m_MainWindow = std::move(source); }

    // The document of the active window, or null; the same when it is a data document.
    CDocument* ActiveDocument() const;
    CDataDoc* ActiveDataDoc() const;
    // The active main trace view (a CSkelmora), or null.
    QWidget* ActiveMainView() const;
    // The main frame: the parent of the dialogs that commands open. Null without one.
    QWidget* MainWindow() const;

    // The window in a slot, or null while no window of that kind is open.
    QWidget* OwnedWindow(EOwnedWnd slot) const;
    // Keeps window in slot; the slot empties itself when the window is destroyed.
    void SetOwnedWindow(EOwnedWnd slot, QWidget* window);
    // Deletes every window in the slots (the main frame closing).
    void DeleteOwnedWindows();

    // W: opens the window that create makes when the slot is empty (a null window opens nothing),
    // else restores or raises the open one. Returns the window in the slot.
    QWidget* RunModelessWindow(EOwnedWnd slot, const WindowFactory& create);
    // N: opens a new window of the slot's kind whether or not one is open, and keeps it in the slot.
    QWidget* OpenModelessWindow(EOwnedWnd slot, const WindowFactory& create);

    // Brings the enabling of every command up to date.
    void UpdateCommands();
    // Notes a window that command id made itself (CCommandTable::NoteOpenedWindow).
    void NoteCommandWindow(int id, QWidget* window);

private:
    QWidget* ShowInSlot(EOwnedWnd slot, QWidget* window);

    CCommandTable& m_Table;
    std::function<CDocument*()> m_ActiveDocument;
    std::function<QWidget*()> m_ActiveMainView;
    std::function<QWidget*()> m_MainWindow;
    std::array<QPointer<QWidget>, kOwnedWndCount + 1> m_Owned;
};
