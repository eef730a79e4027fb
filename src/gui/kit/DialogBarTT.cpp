/*
 * Runs a derived bar's DoDataExchange through the shared exchange, and loads its controls once, at
 * the first show event.
 */
#include "kit/DialogBarTT.h"

CDialogBarTT::CDialogBarTT(QWidget* parent) : QWidget(parent) {}

bool CDialogBarTT::UpdateData(bool saveAndValidate)
{
    return RunDataExchange(this, saveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CDialogBarTT::AddToolTip(QWidget* control, const QString& text)
{
    if (control) control->setToolTip(text);
}

void CDialogBarTT::AddToolTip(const QString& controlName, const QString& text)
{
    AddToolTip(findChild<QWidget*>(controlName), text);
}

void CDialogBarTT::showEvent(QShowEvent* e)
{
    if (!m_bInitDone) {
        // Set before the load, so a show event raised during it does not load again.
        m_bInitDone = true;
        UpdateData(false);
    }
    QWidget::showEvent(e);
}
