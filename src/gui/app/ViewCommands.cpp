#include "app/ViewCommands.h"

#include <QAction>

#include "app/MainFrame.h"
#include "app/SelectTraces.h"
#include "app/Shell.h"
#include "kit/DoubleEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewCommandIds.h"

namespace {

void BindIds(CCommandTable& commands, const int* ids, int count)
{
    for (int k = 0; k < count; ++k) {
        const int id = ids[k];
        commands.SetHandler(
            id,
            [id] {
                if (CSkelmora* view = GetActiveSkelmora()) view->OnCommand(id);
            },
            [id](QAction& action) {
                CCmdState s;
                const CSkelmora* view = GetActiveSkelmora();
                if (!view || !view->GetCommandState(id, s)) {
                    action.setEnabled(false);
                    return;
                }
                action.setEnabled(s.enabled);
                if (s.checkable) {
                    action.setCheckable(true);
                    action.setChecked(s.checked);
                }
            });
    }
}

} // namespace

void BindViewCommands(CShell& shell)
{
    CCommandTable& commands = shell.Commands();
    if (commands.HasHandler(ID_NAV_COMPRESS)) return;   // already bound
    int count = 0;
    const int* ids = ViewCommandIdList(&count);
    BindIds(commands, ids, count);
    ids = ViewPartCommandIdList(&count);
    BindIds(commands, ids, count);

    CSkelmora::SetStatusTextSink([](const QString& text) {
        if (CShell* s = CShell::Current(); s && s->MainFrame()) s->MainFrame()->SetStatusText(text);
    });
    SetSelectAxesDialog([](QWidget* parent, std::string& text) {
        CSelectTraces dlg(parent);
        dlg.m_List = QString::fromStdString(text);
        if (dlg.DoModal() != IDOK) return false;
        text = dlg.m_List.toStdString();
        return true;
    });
    CDoubleEdit::SetActiveViewGetter([]() -> QWidget* { return GetActiveSkelmora(); });
}
