/*
 * Keeps one entry per command id, where a registered row meets the QActions that show it; either
 * may arrive first. A triggered action leads to Execute, which works out the command's state
 * afresh and runs its handler only if it is enabled. That state comes from RuleHolds, which checks
 * registration, open windows and the document rule, and passes through UpdateAction, where the
 * row's update handler may adjust it. Windows that handlers report are held by guarded pointers,
 * and their arrival and destruction refresh all commands. Destroyed signals also take actions out
 * of their entries.
 */
#include "commands/CommandTable.h"

#include <QAction>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/Host.h"

CCommandTable::CCommandTable(QObject* parent) : QObject(parent), m_pHost(std::make_unique<CCommandHost>(*this)) {}

CCommandTable::~CCommandTable() = default;

void CCommandTable::Add(const SCommand& command)
{
    // Finds the entry or makes a blank one. Actions added before the registration are already in
    // it and are kept, since only the row is replaced; the update at the end then brings them up
    // to date.
    SEntry& e = m_Commands[command.id];
    if (e.registered) {
        const char* name = CommandIdName(command.id);
        throw std::logic_error("Command " + std::string(name ? name : std::to_string(command.id)) +
                               " is registered twice");
    }
    e.command = command;
    e.registered = true;
    UpdateCommand(e);
}

void CCommandTable::Add(std::initializer_list<SCommand> commands)
{
    // If a row throws as a duplicate, the rows before it stay registered and those after it are
    // not added.
    for (const SCommand& c : commands) Add(c);
}

QAction* CCommandTable::AddAction(int id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    action->setEnabled(false);
    if (const char* prompt = CommandPrompt(id))
        action->setStatusTip(QString::fromUtf8(prompt));
    m_Commands[id].actions.push_back(action);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    // By the time destroyed is sent the QAction part is gone, so the pointer serves only as an
    // address to compare. Using find avoids making a blank entry for the id.
    connect(action, &QObject::destroyed, this, [this, id, action] {
        auto it = m_Commands.find(id);
        if (it == m_Commands.end()) return;
        auto& v = it->second.actions;
        v.erase(std::remove(v.begin(), v.end(), action), v.end());
    });
    return action;
}

QAction* CCommandTable::Action(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() || it->second.actions.empty() ? nullptr : it->second.actions.front();
}

std::vector<QAction*> CCommandTable::Actions(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? std::vector<QAction*>() : it->second.actions;
}

bool CCommandTable::IsRegistered(int id) const
{
    auto it = m_Commands.find(id);
    return it != m_Commands.end() && it->second.registered;
}

bool CCommandTable::HasHandler(int id) const
{
    auto it = m_Commands.find(id);
    return it != m_Commands.end() && it->second.command.handler;
}

ECommandRule CCommandTable::GetRule(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? ECommandRule::Document : it->second.command.rule;
}

std::vector<int> CCommandTable::Ids() const
{
    std::vector<int> ids;
    for (const auto& [id, e] : m_Commands) ids.push_back(id);
    return ids;
}

std::vector<int> CCommandTable::RegisteredWithoutItems() const
{
    std::vector<int> ids;
    for (const auto& [id, e] : m_Commands)
        if (e.registered && !e.command.noMenu && e.actions.empty()) ids.push_back(id);
    return ids;
}

const char* WindowRuleName(EWindowRule rule)
{
    switch (rule) {
    case EWindowRule::None: return "opens no window";
    case EWindowRule::DisabledWhileOpen: return "disabled while its window is open";
    case EWindowRule::RaisesOpen: return "brings its open window to the front";
    case EWindowRule::NewEachUse: return "a new window at each use";
    }
    return "?";
}

QWidget* SCommandContext::OpenWindow(const CCommandHost::WindowFactory& create) const
{
    // A command that is disabled while its window is open gets here through Execute only when its
    // slot is empty, so the second call then has no open window to deal with.
    if (windowRule == EWindowRule::RaisesOpen) return host.RunModelessWindow(window, create);
    return host.OpenModelessWindow(window, create);
}

void SCommandContext::Opened(QWidget* opened) const
{
    host.NoteCommandWindow(id, opened);
}

bool CCommandTable::RuleHolds(const SEntry& e) const
{
    if (!e.registered) return false;
    const SCommand& c = e.command;
    // A command with a slot asks the host about that slot; one without a slot counts the windows
    // it noted and that still exist.
    if (c.windowRule == EWindowRule::DisabledWhileOpen) {
        const bool open = c.window != kNoOwnedWnd ? m_pHost->OwnedWindow(c.window) != nullptr
                                                  : std::any_of(e.opened.begin(), e.opened.end(),
                                                                [](const QPointer<QWidget>& w) { return !w.isNull(); });
        if (open) return false;
    }
    // Decided before the document is fetched, so these commands work with none open. For the other
    // rules a null document means disabled.
    if (c.rule == ECommandRule::Always) return true;
    const CDataDoc* doc = m_pHost->ActiveDataDoc();
    return doc && CommandRuleHolds(c.rule, *doc);
}

bool CCommandTable::UpdateAction(SEntry& e, QAction& action)
{
    const bool holds = RuleHolds(e);
    action.setEnabled(holds && e.command.handler);
    // Runs after setEnabled so that the update handler has the last word, and the result is read
    // back from the action for the same reason.
    if (holds && e.command.update) {
        SCommandContext context = Context(e);
        e.command.update(context, action);
    }
    return action.isEnabled();
}

void CCommandTable::UpdateCommand(SEntry& e)
{
    for (QAction* a : e.actions) UpdateAction(e, *a);
}

SCommandContext CCommandTable::Context(const SEntry& e)
{
    return SCommandContext{e.command.id, *m_pHost, m_pHost->ActiveDataDoc(), e.command.window, e.command.windowRule};
}

EOwnedWnd CCommandTable::WindowOf(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? kNoOwnedWnd : it->second.command.window;
}

EWindowRule CCommandTable::WindowRuleOf(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? EWindowRule::None : it->second.command.windowRule;
}

std::vector<QWidget*> CCommandTable::OpenWindowsOf(int id) const
{
    std::vector<QWidget*> windows;
    auto it = m_Commands.find(id);
    if (it == m_Commands.end()) return windows;
    if (it->second.command.window != kNoOwnedWnd) {
        if (QWidget* w = m_pHost->OwnedWindow(it->second.command.window)) windows.push_back(w);
        return windows;
    }
    for (const QPointer<QWidget>& w : it->second.opened)
        if (w) windows.push_back(w.data());
    return windows;
}

void CCommandTable::NoteOpenedWindow(int id, QWidget* window)
{
    if (!window) return;
    auto& opened = m_Commands[id].opened;
    // Drops guards whose windows have gone, so the list does not grow with repeated use.
    opened.erase(std::remove_if(opened.begin(), opened.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
                 opened.end());
    opened.emplace_back(window);
    // A widget says it is destroyed before its guards clear: the list lets go of it here, and the
    // enabling comes up to date.
    connect(window, &QObject::destroyed, this, [this, id, window] {
        auto& list = m_Commands[id].opened;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [window](const QPointer<QWidget>& w) { return w.isNull() || w.data() == window; }),
                   list.end());
        UpdateAll();
    });
    UpdateAll();
}

bool CCommandTable::IsEnabled(int id)
{
    auto it = m_Commands.find(id);
    if (it == m_Commands.end()) return false;
    SEntry& e = it->second;
    UpdateCommand(e);
    // The rule decides on a stand-in: an item of the command may be hidden (a menu shown only while
    // no document is open), and a hidden action reports itself disabled.
    QAction scratch;
    return UpdateAction(e, scratch);
}

void CCommandTable::Execute(int id)
{
    if (!IsEnabled(id)) return;   // the state may have changed since the menu showed
    // Cannot throw here, since IsEnabled returns false for an unknown id.
    SEntry& e = m_Commands.at(id);
    SCommandContext context = Context(e);
    const SCommand::Handler handler = e.command.handler;   // the handler may change the table
    // The leading :: in the catch block picks the global Host(), which the member function of the
    // same name would otherwise hide.
    try {
        handler(context);
    } catch (const std::exception& ex) {
        ::Host().MessageBox(ex.what(), MB_ICONEXCLAMATION);
    }
}

void CCommandTable::UpdateAll()
{
    if (m_bStopped) return;
    for (auto& [id, e] : m_Commands) UpdateCommand(e);
}
