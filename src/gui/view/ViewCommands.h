#pragma once
// The main trace view's commands in one table (ViewCommands.cpp): navigation and timebase, jumps,
// traces, data display area, display options, cursors, the view's event edits, markers,
// annotations and scale bars, and measurements. Each row gives the id, the enabling rule, what the
// command does to a view and, where needed, its state on that view (enabled, checked); the program's
// command table runs each row on the active main view, and a view runs its own rows by id
// (CSkelmora::OnCommand, GetCommandState).
//
// A new view command: name its id in commands/CommandIds.h, place its item in the menu table, add
// its row here (a member of CSkelmora as the handler, a state lambda when it is not always enabled).
#include <functional>
#include <utility>
#include <vector>

#include "commands/CommandTable.h"
#include "view/Skelmora.h"

// One row of the view's table.
struct SViewCommand {
    using Run = std::function<void(CSkelmora& view, int id)>;
    using State = std::function<CCmdState(const CSkelmora& view, int id)>;

    SViewCommand(int commandId, ECommandRule enabling, Run handler, State update = {})
        : id(commandId), rule(enabling), run(std::move(handler)), state(std::move(update))
    {}

    int id;
    ECommandRule rule;
    Run run;       // null: the command only shows a state (greyed)
    State state;   // null: enabled while a main view is active
};

// Registers the view's commands (the program's command list calls it once).
void RegisterViewCommands(CCommandTable& table);
// Whether id is one of the view's commands.
bool IsViewCommand(int id);
// The view's row of id, or null.
const SViewCommand* FindViewCommand(int id);
