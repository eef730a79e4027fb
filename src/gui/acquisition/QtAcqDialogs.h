#pragma once
// CQtAcqDialogs: the windows that answer what the recording core asks while it saves (AskUser): the
// file comment of a save, the overwrite warning of automatic names and the details of a sound-card
// recording. The shell makes one at start-up; it answers for its lifetime.
#include <QWidget>
#include <functional>

#include "platform/UiRequests.h"

class CQtAcqDialogs {
public:
    explicit CQtAcqDialogs(std::function<QWidget*()> parent = {});
    ~CQtAcqDialogs();
    CQtAcqDialogs(const CQtAcqDialogs&) = delete;
    CQtAcqDialogs& operator=(const CQtAcqDialogs&) = delete;

private:
    QWidget* Parent() const;

    std::function<QWidget*()> m_Parent;
    CUiRequestScope m_Scope;
};
