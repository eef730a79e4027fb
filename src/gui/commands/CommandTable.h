#pragma once
// CCommandTable: the program's commands by id. Menus, toolbars and accelerators show QActions made
// from it (one id may appear in several places). A command does something only once a handler is
// bound to it; until then its items stay visible and disabled. Update handlers set the enabled and
// checked state before menus show and whenever the active window changes.
//
// Document commands are bound with SetDocHandler: they act on the active document and are enabled
// while there is one and the command's enabling rule (ECommandRule) holds for it.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class CDocument;
class QAction;

// The enabling rules of the document commands.
enum class ECommandRule {
    None,            // enabled whenever a document is active
    Events,          // some event channel holds an event
    EventsInUse,     // some channel in use holds an event
    UsedGt0, UsedGt1, UsedGe3,   // number of channels holding events
    FirstUsed,       // some channel holds events
    TracesGt0, TracesGt1, TracesLt128,
    FreeChannel,     // some event channel is free
    WindowClosed,    // the command's modeless window is not open
    Markers,         // the document holds a marker
    PCValues,        // a channel in use holds principal-component values
    Gaps, GapsData,
    PasteText,       // fewer than 128 traces and text on the clipboard
    Episodic, NotEpisodic,
    EventsAndWindowClosed,
};

class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Update = std::function<void(QAction& action)>;
    using DocHandler = std::function<void(CDocument& doc)>;
    // Decides a rule for a document; installed by the document model.
    using RuleEvaluator = std::function<bool(CDocument& doc, ECommandRule rule, int id)>;
    using ActiveDocument = std::function<CDocument*()>;

    explicit CCommandTable(QObject* parent = nullptr) : QObject(parent) {}

    // A new action for id (several may share one id: each place that shows it has its own).
    QAction* AddAction(int id, const QString& text, QObject* parent);
    // The first action of id, or null; all actions of id.
    QAction* Action(int id) const;
    std::vector<QAction*> Actions(int id) const;
    bool Has(int id) const { return m_Commands.count(id) != 0; }

    void SetHandler(int id, Handler handler, Update update = {});
    void SetDocHandler(int id, DocHandler handler);
    void SetRule(int id, ECommandRule rule) { m_Commands[id].rule = rule; }
    ECommandRule GetRule(int id) const;
    bool HasHandler(int id) const;
    void SetRuleEvaluator(RuleEvaluator evaluator) { m_RuleEvaluator = std::move(evaluator); }
    void SetActiveDocument(ActiveDocument active) { m_ActiveDocument = std::move(active); }

    // Runs the command's handler (as a click on its item does).
    void Execute(int id);
    // Brings every action's enabled and checked state up to date.
    void UpdateAll();

private:
    struct SCommand {
        std::vector<QAction*> actions;
        Handler handler;
        Update update;
        DocHandler docHandler;
        ECommandRule rule = ECommandRule::None;
    };
    void UpdateCommand(int id, SCommand& c);

    std::map<int, SCommand> m_Commands;
    RuleEvaluator m_RuleEvaluator;
    ActiveDocument m_ActiveDocument;
};
