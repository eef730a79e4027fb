#include "kit/FixMinSizeDlg.h"

CFixMinSizeDlg::CFixMinSizeDlg(QWidget* parent) : CExTooltipDialog(parent) {}

bool CFixMinSizeDlg::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_bMinFromOpening = m_MinSize == QSize(-1, -1);
    if (m_bMinFromOpening) m_MinSize = size();
    setMinimumSize(m_MinSize);
    setSizeGripEnabled(true);
    return true;
}

void CFixMinSizeDlg::OnFilledSize(const QSize& need)
{
    // The opening size, and so the smallest, holds the controls as OnInitDialog filled them.
    if (!m_bMinFromOpening) return;
    m_MinSize = m_MinSize.expandedTo(need);
    setMinimumSize(m_MinSize);
}
