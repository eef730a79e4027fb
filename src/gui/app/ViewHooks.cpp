#include "app/ViewHooks.h"

#include "app/MainFrame.h"
#include "app/SelectTraces.h"
#include "app/Shell.h"
#include "app/Globals.h"
#include "events/edit/EventChanProps.h"
#include "events/edit/EventEditSingle.h"
#include "events/edit/SetEvChan.h"
#include "transforms/TraceDelete.h"
#include "transforms/TransformRun.h"
#include "kit/DoubleEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "view/ViewDialogHooks.h"
#include "doc/DataDocNativeFile.h"

#include <QLabel>

void JoinViewToShell()
{
    CSkelmora::SetStatusTextSink([](const QString& text) {
        if (CShell* s = CShell::Current(); s && s->MainFrame()) s->MainFrame()->SetStatusText(text);
    });
    // A change of the axis selection enables or greys the axis commands' items and buttons at once.
    CSkelmora::SetCommandStateSink([] {
        if (CShell* s = CShell::Current()) s->Commands().UpdateAll();
    });
    SetSelectAxesDialog([](QWidget* parent, std::string& text) {
        CSelectTraces dlg(parent);
        dlg.m_List = QString::fromStdString(text);
        if (dlg.DoModal() != IDOK) return false;
        text = dlg.m_List.toStdString();
        return true;
    });
    SViewDialogHooks& hooks = ViewDialogHooks();
    hooks.eventPane = [](const QString& text) {
        if (CShell* s = CShell::Current(); s && s->MainFrame())
            if (QLabel* pane = s->MainFrame()->StatusPane(2)) pane->setText(text);
    };
    hooks.chooseEventChan = [](QWidget* parent, const QString& prompt, int& chan) {
        CurrentEventChan = chan;
        CSetEvChan dlg(parent);
        dlg.SetPrompt(prompt);
        if (dlg.DoModal() != IDOK) return false;
        chan = CurrentEventChan;
        return true;
    };
    hooks.scaleBarFont = []() -> std::pair<LOGFONTW, COLORREF> {
        if (CShell* s = CShell::Current(); s && s->MainFrame())
            return {s->MainFrame()->m_ScaleBarFont, s->MainFrame()->m_ScaleBarFontColour};
        return {DefaultScaleBarFont(), 0};
    };
    hooks.deleteTrace = [](CSkelmora& view, int trace) {
        CTraceDelete dlg(view.window());
        dlg.m_Settings.m_TraceList = std::to_string(trace + 1);
        RunTransformCommand(*view.GetDocument(), dlg);
    };
    // The context menu's event-channel properties and single-event editor: the same one-of-a-kind
    // windows as their menu commands, turned to the channel or event under the mouse. An open
    // channel-properties window is only brought forward: its channel and pending edits stay.
    hooks.eventChanProps = [](CSkelmora&, int chan) {
        CShell* s = CShell::Current();
        if (!s) return;
        const bool open = s->Commands().Host().OwnedWindow(kEventChanProps) != nullptr;
        QWidget* w = s->Commands().Host().RunModelessWindow(kEventChanProps, [] { return new CEventChanProps; });
        if (auto* props = qobject_cast<CEventChanProps*>(w); props && !open) props->SetChan(chan);
    };
    hooks.editSingleEvent = [](CSkelmora& view, int chan, int index) {
        CShell* s = CShell::Current();
        if (!s) return;
        CSkelmora* v = &view;
        QWidget* w = s->Commands().Host().RunModelessWindow(kEventEditSingle, [v, chan, index]() -> QWidget* {
            auto* editor = new CEventEditSingle;
            editor->InitEv(v, chan, index);
            return editor;
        });
        if (auto* editor = qobject_cast<CEventEditSingle*>(w)) editor->SetEv(chan, index);
    };
    CDoubleEdit::SetActiveViewGetter([]() -> QWidget* { return GetActiveSkelmora(); });
}
