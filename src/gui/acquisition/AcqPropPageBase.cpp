#include "acquisition/AcqPropPageBase.h"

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
