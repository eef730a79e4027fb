#pragma once
// CCommandTable: the program's commands by id. Each subsystem owns one table of its commands (id,
// enabling rule, handler, update handler where needed) in its own gui folder and adds it here
// through one registration function; the program calls those functions from one list
// (src/gui/app/CommandList.cpp). Menus, toolbars and accelerators (src/gui/app/MainFrameActions.cpp)
// only lay the commands out: they show QActions made from this table, several per id where an id
// shows in several places.
//
// A subsystem's commands, for instance src/gui/transforms/TransformCommands.cpp:
//
//     void RegisterTransformCommands(CCommandTable& table)
//     {
//         using R = ECommandRule;
//         table.Add({
//             {ID_TRANSFORM_DELETE_TRACE, R::TracesGt1, OnDeleteTrace},
//             SCommand(ID_EVENT_TIME_FILTER, R::Document,
//                      [](SCommandContext& c) { c.OpenWindow([] { return new CEventTimeFilter; }); })
//                 .Window(kEventTimeFilter, EWindowRule::DisabledWhileOpen),
//             {ID_MARKERS_LOCK, R::Document, OnMarkersLock,
//              [](SCommandContext& c, QAction& a) { a.setCheckable(true); a.setChecked(...); }},
//         });
//     }
//
// A handler is void(SCommandContext& c): c.Doc() is the active data document, c.host the command
// host (c.host.MainWindow() parents dialogs), c.id the command. A new command: name its id in
// CommandIds.h, place its item in the menu table, and add its row to its subsystem's table (and
// its status-bar prompt, when it has one, to CommandPrompts.cpp).
//
// A command that opens a window says in its row what it does while that window is open (its window
// rule, EWindowRule): .Window(slot, rule) for a modeless window kept in the frame's slot, whose handler
// opens it through c.OpenWindow; .OwnWindows(rule) for windows the command makes itself (a recording's
// document window), which its handler hands to c.Opened. A command is enabled while a handler is
// bound and its rule holds (and, when its window rule disables it, while its window is closed); an
// update handler then runs and may check the item or change its enabling further. A handler runs
// only while its command is enabled, so a document command always gets the active data document. Exceptions a handler lets out are shown in a message box.
// The handler patterns of the document's commands (modeless windows kept in the frame's slots, new
// windows of a kind) are CCommandHost's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "commands/CommandHost.h"
#include "commands/CommandIds.h"
#include "commands/OwnedWindows.h"

class CDataDoc;
class QAction;

// When a command is enabled.
enum class ECommandRule {
    Always,          // with or without a document (the frame's commands)
    Document,        // while a data document is active (the document's commands without a rule)
    Events,          // some of the 999 event channels holds an event
    EventsInUse,     // some channel in use (the first 26 or 999) holds an event
    UsedGt0, UsedGt1, UsedGe3,   // the number of channels holding events is > 0, > 1, >= 3
    FirstUsed,       // some channel holds events
    TracesGt0, TracesGt1, TracesLt128,
    FreeChannel,     // some event channel is empty
    Markers,         // the document holds a marker
    PCValues,        // a channel in use holds per-event principal-component values
    Gaps,            // the document has gaps
    GapsData,        // it has gaps and holds samples
    PasteText,       // fewer than 128 traces and text on the clipboard
    Episodic,        // the episodic flag is set
    NotEpisodic,     // channel a holds events and the episodic flag is clear
};

// What a command that opens a window does while the window it opened is open.
enum class EWindowRule {
    None,                // opens no window that stays open (a modal dialog, an action)
    DisabledWhileOpen,   // disabled while its window is open, enabled again when the window closes
    RaisesOpen,          // stays enabled and brings the open window to the front (restored when minimised)
    NewEachUse,          // stays enabled and opens another window at each use
};
// The rule in words ("disabled while open" ...), for messages.
const char* WindowRuleName(EWindowRule rule);

// The status-bar prompt of a command (shown while the mouse is over its menu item or toolbar
// button), or null when it has none; the prompts are listed in CommandPrompts.cpp.
const char* CommandPrompt(int id);
// Whether the prompt list names id, with its prompt or among the commands that have none: every
// command that a menu, toolbar or key carries is listed.
bool CommandPromptListed(int id);

// Whether rule holds for doc (rules other than Always and Document).
bool CommandRuleHolds(ECommandRule rule, const CDataDoc& doc);

// What a handler works with.
struct SCommandContext {
    int id;
    CCommandHost& host;
    CDataDoc* doc;   // the active data document; null only for commands with rule Always
    EOwnedWnd window = kNoOwnedWnd;               // the slot of the command's row
    EWindowRule windowRule = EWindowRule::None;   // the window rule of the command's row
    CDataDoc& Doc() const { return *doc; }
    // The window of the row's slot as the row's rule has it: a new one (disabled while open, new at
    // each use), or the open one brought to the front (raises the open one). Returns the window.
    QWidget* OpenWindow(const CCommandHost::WindowFactory& create) const;
    // A window the command made itself (.OwnWindows): counted as its open window until destroyed.
    void Opened(QWidget* window) const;
};

// One row of a subsystem's command table: id, enabling rule, handler and optional update handler;
// .Window(slot, rule) names the modeless window the command opens and what the command does while it
// is open, .OwnWindows(rule) the same for windows the command makes and notes itself; .FromCodeOnly()
// marks a command that no menu, toolbar or key carries (run by the configuration loader).
struct SCommand {
    using Handler = std::function<void(SCommandContext& context)>;
    using Update = std::function<void(SCommandContext& context, QAction& action)>;

    // An empty handler shows the command disabled until its subsystem binds one. The update
    // handler runs while the rule holds, after the item has been enabled; it sets check marks and
    // may disable the item.
    SCommand(int commandId, ECommandRule enabling, Handler run = {}, Update refresh = {})
        : id(commandId), rule(enabling), handler(std::move(run)), update(std::move(refresh))
    {
    }
    SCommand& Window(EOwnedWnd slot, EWindowRule whileOpen)
    {
        window = slot;
        windowRule = whileOpen;
        return *this;
    }
    SCommand& OwnWindows(EWindowRule whileOpen)
    {
        window = kNoOwnedWnd;
        windowRule = whileOpen;
        return *this;
    }
    SCommand& FromCodeOnly()
    {
        noMenu = true;
        return *this;
    }

    int id;
    ECommandRule rule;
    Handler handler;
    Update update;
    EOwnedWnd window = kNoOwnedWnd;
    EWindowRule windowRule = EWindowRule::None;
    bool noMenu = false;
};

class CCommandTable : public QObject {
    Q_OBJECT
public:
    explicit CCommandTable(QObject* parent = nullptr);
    ~CCommandTable() override;

    // The active document, view, main window and modeless-window slots the handlers use.
    CCommandHost& Host() { return *m_pHost; }

    // Registration. An id registered twice is a programming error: std::logic_error names it.
    void Add(const SCommand& command);
    void Add(std::initializer_list<SCommand> commands);

    // A new action for id, disabled until the table updates it (menus, toolbars, accelerators).
    QAction* AddAction(int id, const QString& text, QObject* parent);
    // The first action of id, or null; all actions of id.
    QAction* Action(int id) const;
    std::vector<QAction*> Actions(int id) const;
    // Whether id has an action or a registration.
    bool Has(int id) const { return m_Commands.count(id) != 0; }
    bool IsRegistered(int id) const;
    bool HasHandler(int id) const;
    ECommandRule GetRule(int id) const;
    // Every id that has an action or a registration, in order.
    std::vector<int> Ids() const;
    // Registered ids that no menu, toolbar or accelerator carries, apart from those marked noMenu.
    std::vector<int> RegisteredWithoutItems() const;

    // Runs the command's handler, as a click on its item does, when the command is enabled.
    void Execute(int id);
    // Whether the command is enabled now (its rule, window and update handler).
    bool IsEnabled(int id);
    // The modeless window slot the command opens (kNoOwnedWnd for none) and its window rule.
    EOwnedWnd WindowOf(int id) const;
    EWindowRule WindowRuleOf(int id) const;
    // The windows of the command open now: the one in its slot, or those it noted (.OwnWindows).
    std::vector<QWidget*> OpenWindowsOf(int id) const;
    // Notes a window that command id made itself; the command's enabling follows it until destroyed.
    void NoteOpenedWindow(int id, QWidget* window);
    // Brings every action's enabled and checked state up to date.
    void UpdateAll();
    // The main window is being destroyed: from now on UpdateAll does nothing, since update handlers
    // reach into its bars (its child windows still go, and say so, after its own destructor).
    void StopUpdates() { m_bStopped = true; }

private:
    struct SEntry {
        std::vector<QAction*> actions;
        SCommand command{0, ECommandRule::Document};
        bool registered = false;
        std::vector<QPointer<QWidget>> opened;   // windows the command noted (.OwnWindows)
    };
    SCommandContext Context(const SEntry& e);
    bool RuleHolds(const SEntry& e) const;
    // Sets action's state from the entry; true when it ends enabled.
    bool UpdateAction(SEntry& e, QAction& action);
    void UpdateCommand(SEntry& e);

    std::map<int, SEntry> m_Commands;
    std::unique_ptr<CCommandHost> m_pHost;
    bool m_bStopped = false;
};
