#include "kit/FixMinSizeDlg.h"

CFixMinSizeDlg::CFixMinSizeDlg(QWidget* parent) : CExTooltipDialog(parent) {}

bool CFixMinSizeDlg::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    if (m_MinSize == QSize(-1, -1)) m_MinSize = size();
    setMinimumSize(m_MinSize);
    setSizeGripEnabled(true);
    return true;
}
