/*
 * Builds a dialog with no edits of its own, so it needs no data exchange beyond that of the base
 * class.
 */
#include "transforms/ConcatGaps.h"

#include <QBoxLayout>

CConcatGaps::CConcatGaps(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Concatenate Gaps"));
    auto* layout = new QVBoxLayout(this);
    CreateTransformControls(layout, false);
}

bool CConcatGaps::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    LoadPendingConfig();
    return true;
}
