#include "app/ViewHooks.h"

#include "app/MainFrame.h"
#include "app/SelectTraces.h"
#include "app/Shell.h"
#include "kit/DoubleEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

void JoinViewToShell()
{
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
