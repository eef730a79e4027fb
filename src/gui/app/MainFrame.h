#pragma once
// CMainFrame: the program's one top-level window: an MDI area of document windows (CChildFrame),
// the menus, the main toolbar, the event toolbar (hidden at start) and a three-pane status bar. It
// keeps the four recording templates and the font of new scale bars, takes dropped files and handles
// REWRITE_FILE. Its modeless analysis windows sit in the command host's slots (CCommandHost), which
// it deletes when it goes. Its commands are the shell's (CShellCommands); the document work it asks
// for is done by CShell.
#include <QFont>
#include <QMainWindow>
#include <array>
#include <memory>

#include "app/MainFrameActions.h"
#include "app/PrivateMessages.h"
#include "platform/GdiTypes.h"

class CChildFrame;
class CDocTemplate;
class CDocument;
class CShell;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSettings;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum EAcqTemplate { kMicTemplate, kArdTemplate, kGenBoardTemplate, kRefrTemplate, kAcqTemplateCount };

    explicit CMainFrame(CShell& shell, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CMainFrameActions& Actions() { return m_Actions; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }

    // Document windows.
    CChildFrame* CreateChildFrame(std::shared_ptr<CDocument> doc, CDocTemplate* tmpl);
    CChildFrame* GetActiveChildFrame() const;
    CDocument* GetActiveDocument() const;
    QList<CChildFrame*> GetChildFrames(const CDocument* doc = nullptr) const;
    // Numbers the windows of doc 1, 2 ... in the order they were opened while it has more than one
    // (their titles end ":n"), leaving out closing, a window on its way out.
    void NumberWindows(const CDocument* doc, const CChildFrame* closing = nullptr);

    // Status panes 1 and 2.
    void SetStatusText(const QString& text);
    // channel >= 0: "event: " and the channel's label; negative: empty.
    void SetEventPaneText(int channel);
    QLabel* StatusPane(int pane) const { return pane == 1 ? m_pPane1 : pane == 2 ? m_pPane2 : nullptr; }

    // The frame's geometry and toolbar state and whether document windows show maximised, kept in
    // the settings' "Window" section. While this is on, the first document window of a session
    // opens maximised when the last session left its windows maximised (or on a first run).
    void RestoreWindowState(QSettings& settings);
    void SaveWindowState(QSettings& settings);
    // Puts the whole window, its title bar and borders included, within the available area of its
    // screen (the desktop less its panels): shrunk where it is larger, moved where it sticks out.
    // Before the window is first shown its borders are not known and a title bar is allowed for.
    void FitIntoScreen();

    CDocTemplate* GetAcqTemplate(EAcqTemplate which) const { return m_AcqTemplates[which]; }
    void SetAcqTemplates(CDocTemplate* mic, CDocTemplate* ard, CDocTemplate* genBoard, CDocTemplate* refr);

    // The font and colour every new scale bar takes; the small font.
    LOGFONTW m_ScaleBarFont;
    COLORREF m_ScaleBarFontColour = 0;
    QFont m_SmallFont;

signals:
    // Another document window became active, or none is.
    void ActiveChildChanged(CChildFrame* frame);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    LRESULT OnPrivateMessage(const CPrivateMessageEvent& m);
    void OnSubWindowActivated(QMdiSubWindow* w);
    // "Skelmora - " and the active document window's title, or "Skelmora".
    void UpdateTitle();
    // The Window menu's list of the open windows after its commands: "&1 title" .. "&9 title", then
    // the titles alone; the active one checked; choosing one brings it to the front (restored when
    // minimised).
    void UpdateWindowMenu();

    CShell& m_Shell;
    QMdiArea* m_pMdiArea;
    CMainFrameActions m_Actions;
    QLabel* m_pPane1 = nullptr;
    QLabel* m_pPane2 = nullptr;
    std::array<CDocTemplate*, kAcqTemplateCount> m_AcqTemplates{};
    bool m_bKeepWindowState = false;
    bool m_bChildMaximised = true;    // the state the next session's first document window takes
    bool m_bFirstChildShown = false;
    QAction* m_pWindowListSeparator = nullptr;
    QList<QAction*> m_WindowListActions;
};
