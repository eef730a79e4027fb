#pragma once
// CAcqPropPageBase: a set-up page of a recording window's "Control" sheet. A page loads its controls
// from the recording document when it becomes the active tab (InitFromDoc), writes them back when it
// is left (Apply: false keeps the tab, the document unchanged) and greys its controls while a
// recording runs (EnableControls). Pages also call Apply from their control handlers. F1 on a page
// opens the help at the page's topic.
#include "kit/ExTTPropertyPage.h"

class CAcqPropPageBase : public CExTTPropertyPage {
    Q_OBJECT
public:
    explicit CAcqPropPageBase(const QString& caption, QWidget* parent = nullptr);

    virtual bool Apply();
    virtual void EnableControls(bool enable);
    virtual void InitFromDoc();

    bool OnSetActive() override;
    bool OnKillActive() override;
    // The page's topic in the help (an anchor of the help page).
    virtual QString HelpTopic() const { return QStringLiteral("acq-setup"); }

    // The enable state last passed to EnableControls by pages that grey their controls.
    int m_bControlsEnabled = 1;

protected:
    // F1 belongs to the page (not to the program's general help) while the focus is on it.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
