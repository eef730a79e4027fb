/*
 * Settles a dialog's smallest size as it opens and passes later resizes to OnSize. OnInitDialog
 * decides whether the minimum was given or comes from the opening size, and OnFilledSize and
 * ShrinkToShownControls act on that choice. Without a sizing border the size stays fixed, so both
 * then set a new fixed size instead of a minimum.
 */
#include "kit/ResizableDlg.h"

#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

CResizableDlg::CResizableDlg(QWidget* parent) : CExTooltipDialog(parent) {}

bool CResizableDlg::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_bMinFromOpening = m_MinSize == QSize(-1, -1);
    if (m_bMinFromOpening) m_MinSize = size();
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

void CResizableDlg::OnFilledSize(const QSize& need)
{
    // The opening size, and so the smallest, holds the controls as OnInitDialog filled them.
    if (!m_bSizingBorder) {
        if (need.width() > width() || need.height() > height()) setFixedSize(size().expandedTo(need));
    } else if (m_bMinFromOpening) {
        m_MinSize = m_MinSize.expandedTo(need);
        setMinimumSize(m_MinSize);
    }
}

void CResizableDlg::resizeEvent(QResizeEvent* e)
{
    CExTooltipDialog::resizeEvent(e);
    // Resizes that arrive before OnInitDialog has set the minimum are not reported to OnSize.
    if (m_bBeforeInit) return;
    OnSize(e->size().width(), e->size().height());
}

void CResizableDlg::ShrinkToShownControls()
{
    if (!layout()) return;
    // The layout's cached size hint may still count the controls just hidden.
    layout()->invalidate();
    layout()->activate();
    const int h = sizeHint().height();
    if (h <= 0 || h >= height()) return;
    if (!m_bSizingBorder) {
        setFixedSize(width(), h);
        return;
    }
    if (m_bMinFromOpening) m_MinSize.setHeight(std::min(m_MinSize.height(), h));
    // The minimum goes down before the resize, because Qt would hold the window at the old minimum
    // height.
    setMinimumSize(m_MinSize);
    resize(width(), h);
}
