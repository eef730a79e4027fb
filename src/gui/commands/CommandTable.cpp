#include "commands/CommandTable.h"

#include <QAction>
#include <algorithm>

QAction* CCommandTable::AddAction(int id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    action->setEnabled(false);
    m_Commands[id].actions.push_back(action);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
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

void CCommandTable::SetHandler(int id, Handler handler, Update update)
{
    SCommand& c = m_Commands[id];
    c.handler = std::move(handler);
    c.update = std::move(update);
    UpdateCommand(id, c);
}

void CCommandTable::SetDocHandler(int id, DocHandler handler)
{
    SCommand& c = m_Commands[id];
    c.docHandler = std::move(handler);
    UpdateCommand(id, c);
}

ECommandRule CCommandTable::GetRule(int id) const
{
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? ECommandRule::None : it->second.rule;
}

bool CCommandTable::HasHandler(int id) const
{
    auto it = m_Commands.find(id);
    return it != m_Commands.end() && (it->second.handler || it->second.docHandler);
}

void CCommandTable::Execute(int id)
{
    auto it = m_Commands.find(id);
    if (it == m_Commands.end()) return;
    SCommand& c = it->second;
    UpdateCommand(id, c);   // the state may have changed since the menu showed
    if (!c.actions.empty() && !c.actions.front()->isEnabled()) return;
    if (c.handler) {
        c.handler();
    } else if (c.docHandler) {
        if (CDocument* doc = m_ActiveDocument ? m_ActiveDocument() : nullptr) c.docHandler(*doc);
    }
}

void CCommandTable::UpdateCommand(int id, SCommand& c)
{
    bool enabled = false;
    if (c.handler) {
        enabled = true;
    } else if (c.docHandler) {
        CDocument* doc = m_ActiveDocument ? m_ActiveDocument() : nullptr;
        enabled = doc && (c.rule == ECommandRule::None || (m_RuleEvaluator && m_RuleEvaluator(*doc, c.rule, id)));
    }
    for (QAction* a : c.actions) {
        a->setEnabled(enabled);
        if (enabled && c.update) c.update(*a);
    }
}

void CCommandTable::UpdateAll()
{
    for (auto& [id, c] : m_Commands) UpdateCommand(id, c);
}
