/*
 * Runs a page's one-time setup just before it is first shown, or earlier if EnsureInitialised is
 * called, and passes data exchange on to the derived page's DoDataExchange.
 */
#include "kit/ExTTPropertyPage.h"

CExTTPropertyPage::CExTTPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_Caption(caption) {}

bool CExTTPropertyPage::UpdateData(bool saveAndValidate)
{
    return RunDataExchange(this, saveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CExTTPropertyPage::AddToolTip(QWidget* control, const QString& text)
{
    if (control) control->setToolTip(text);
}

void CExTTPropertyPage::EnsureInitialised()
{
    if (m_bInitDone) return;
    // Set before the call, so that showing the page from within OnInitDialog does not start it
    // again.
    m_bInitDone = true;
    OnInitDialog();
}

void CExTTPropertyPage::showEvent(QShowEvent* e)
{
    EnsureInitialised();
    QWidget::showEvent(e);
}
