#pragma once
// CAcqPropPageBase: a set-up page of a recording window's "Control" sheet. A page loads its controls
// from the recording document when it becomes the active tab (InitFromDoc), writes them back when it
// is left (Apply: false keeps the tab, the document unchanged) and greys its controls while a
// recording runs (EnableControls). Pages also call Apply from their control handlers.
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

    // The enable state last passed to EnableControls by pages that grey their controls.
    int m_bControlsEnabled = 1;
};
