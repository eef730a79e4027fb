/*
 * Registers one handler per question of the recording core; each copies the request into a modal
 * dialog, runs it and writes any answer back into the same request object. The handlers capture
 * this, so they depend on the object staying where it was built.
 */
#include "acquisition/QtAcqDialogs.h"

#include <QApplication>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqOverwriteWarning.h"
#include "acquisition/sound/RecMicDetails.h"
#include "kit/FileComment.h"
#include "platform/Host.h"

CQtAcqDialogs::CQtAcqDialogs(std::function<QWidget*()> parent) : m_Parent(std::move(parent))
{
    m_Scope.Handle<cAcqOverwriteWarning>([this](cAcqOverwriteWarning& w) {
        CAcqOverwriteWarning dlg(Parent());
        dlg.m_strFiles = QString::fromStdString(w.m_strFiles);
        dlg.DoModal();
        return true;
    });
    // The comment is kept whatever button closes the dialog (as typed when OK, as it was otherwise).
    m_Scope.Handle<cAcqFileCommentRequest>([this](cAcqFileCommentRequest& c) {
        CFileComment dlg(Parent());
        dlg.m_Comment = QString::fromStdString(c.m_strComment);
        dlg.m_WindowTitle = QString::fromStdString(c.m_strTitle);
        dlg.m_ReadOnly = c.m_bReadOnly;
        if (dlg.DoModal() == IDOK) c.m_strComment = dlg.m_Comment.toStdString();
        return true;
    });
    // Only this handler can return false, on a cancel. Both flags are copied back first, so a "no
    // show again" choice survives a cancel.
    m_Scope.Handle<cRecMicDetails>([this](cRecMicDetails& d) {
        CRecMicDetails dlg(d, Parent());
        dlg.DoModal();
        d.m_Cancelled = dlg.m_Details.m_Cancelled;
        d.m_NoShowAgain = dlg.m_Details.m_NoShowAgain;
        return !d.m_Cancelled;
    });
}

CQtAcqDialogs::~CQtAcqDialogs() = default;

// A modal dialog already open becomes the parent, since it blocks the windows beneath it; without
// one or a supplier the result is null.
QWidget* CQtAcqDialogs::Parent() const
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return m_Parent ? m_Parent() : nullptr;
}
