/*
 * Lets a page stretch both ways by giving it an expanding size policy.
 */
#include "kit/ResizablePropPage.h"

#include <QSizePolicy>

CResizablePropPage::CResizablePropPage(const QString& caption, QWidget* parent) : CExTTPropertyPage(caption, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
