#pragma once
// The dialogs and windows of other subsystems that the trace view's context commands open. Their
// libraries build on the view's, so the program installs them at start-up (gui/app/ViewHooks.cpp);
// a context item whose hook is missing is shown disabled.
#include <QString>
#include <functional>
#include <utility>

#include "platform/GdiTypes.h"

class CSkelmora;
class QWidget;

struct SViewDialogHooks {
    // "Set Event Channel" with prompt, starting at chan; true on OK with the chosen channel in chan.
    std::function<bool(QWidget* parent, const QString& prompt, int& chan)> chooseEventChan;
    // The delete-traces transform preset to trace (zero-based), run on the view's document. The view
    // may be gone when it returns.
    std::function<void(CSkelmora& view, int trace)> deleteTrace;
    // The channel-properties window on chan, and the single-event window on event idx of chan.
    std::function<void(CSkelmora& view, int chan)> eventChanProps;
    std::function<void(CSkelmora& view, int chan, int idx)> editSingleEvent;
    // The font and colour of new scale bars (the main frame's).
    std::function<std::pair<LOGFONTW, COLORREF>()> scaleBarFont;
    // Pane 2 of the status bar (the insertion channel: "event: " and its label).
    std::function<void(const QString& text)> eventPane;
};

SViewDialogHooks& ViewDialogHooks();
