#pragma once
// CMainFrameActions: the main frame's menus, toolbars and accelerators, built from tables of command
// ids. The frame's own menu shows while no document window is open; the document menu (the same
// bar with the document's items and menus shown) while one is active.
#include <QList>
#include <QString>
#include <QStringList>

class CCommandTable;
class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class CMainFrameActions {
public:
    CMainFrameActions(QMainWindow& frame, CCommandTable& commands);

    // Creates the menus, the main toolbar, the hidden event toolbar and the accelerators.
    void Build();
    // Shows the document's items (true) or the frame's menu (false).
    void ShowDocumentMenus(bool documentActive);
    bool DocumentMenusShown() const { return m_bDocMenus; }
    // Puts the recent-file entries into the File menu; each action carries its path in data().
    void SetRecentFiles(const QStringList& files);
    const QList<QAction*>& RecentFileActions() const { return m_RecentActions; }

    QToolBar* MainToolBar() const { return m_pMainBar; }
    QToolBar* EventToolBar() const { return m_pEventBar; }
    // A top-level menu by its title without '&' ("File", "Event edit"), or null.
    QMenu* FindMenu(const QString& title) const;
    // The submenu that holds the open options.
    QMenu* OpenOptionsMenu() const { return FindSubMenu(QStringLiteral("File/Open options")); }
    QMenu* FindSubMenu(const QString& path) const;

private:
    QMenu* MenuFor(const QStringList& parts, unsigned flags);

    QMainWindow& m_Frame;
    CCommandTable& m_Commands;
    QToolBar* m_pMainBar = nullptr;
    QToolBar* m_pEventBar = nullptr;
    QAction* m_pRecentEnd = nullptr;   // separator after the recent-file entries
    QList<QAction*> m_RecentActions;
    struct SVisibility {
        QAction* action;
        unsigned flags;
    };
    QList<SVisibility> m_Switched;      // items shown with or without a document
    QList<QPair<QString, QMenu*>> m_Menus;
    bool m_bDocMenus = false;
};
