/*
 * Adds no controls of its own: the constructor arranges those of the base, and OnInitDialog loads
 * a pending configuration once the base is initialised.
 */
#include "filters/RemoveLocalDC.h"

#include <QBoxLayout>

CRemoveLocalDC::CRemoveLocalDC(QWidget* parent) : CTransformTraceWindowDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Remove Local DC"));
    auto* layout = new QVBoxLayout(this);
    CreateWindowControls(layout, false);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CRemoveLocalDC::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    LoadPendingConfig();
    return true;
}
