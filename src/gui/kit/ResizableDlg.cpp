#include "kit/ResizableDlg.h"

#include <QResizeEvent>

CResizableDlg::CResizableDlg(QWidget* parent) : CExTooltipDialog(parent) {}

bool CResizableDlg::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    if (m_MinSize == QSize(-1, -1)) m_MinSize = size();
    m_bBeforeInit = false;
    if (m_bSizingBorder) {
        setMinimumSize(m_MinSize);
        setSizeGripEnabled(true);
    } else {
        setSizeGripEnabled(false);
        setFixedSize(size());
    }
    return true;
}

void CResizableDlg::resizeEvent(QResizeEvent* e)
{
    CExTooltipDialog::resizeEvent(e);
    if (m_bBeforeInit) return;
    OnSize(e->size().width(), e->size().height());
}
