/*
 * Ties the tab changes of a property sheet to the page's virtual methods: activation loads the
 * page before the base class goes on, and leaving it stops at once if Apply refuses. F1 is handled
 * in two steps, claimed in event and answered in keyPressEvent.
 */
#include "acquisition/AcqPropPageBase.h"

#include <QKeyEvent>

#include "kit/HelpTopic.h"

CAcqPropPageBase::CAcqPropPageBase(const QString& caption, QWidget* parent) : CExTTPropertyPage(caption, parent) {}

// The base versions are only reached by a page that forgot to override them.
bool CAcqPropPageBase::Apply()
{
    return true;
}

void CAcqPropPageBase::EnableControls(bool enable)
{
    (void)enable;
}

void CAcqPropPageBase::InitFromDoc() {}

bool CAcqPropPageBase::OnSetActive()
{
    InitFromDoc();
    return CExTTPropertyPage::OnSetActive();
}

bool CAcqPropPageBase::OnKillActive()
{
    if (!Apply()) return false;
    return CExTTPropertyPage::OnKillActive();
}

bool CAcqPropPageBase::event(QEvent* e)
{
    // Accepting the override makes Qt deliver F1 as an ordinary key press instead of triggering a
    // shortcut.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        e->accept();
        return true;
    }
    return CExTTPropertyPage::event(e);
}

void CAcqPropPageBase::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowHelpTopic(this, HelpTopic());
        e->accept();
        return;
    }
    CExTTPropertyPage::keyPressEvent(e);
}
