#pragma once
// CResizablePropPage: a page that grows and shrinks with its resizable sheet; its controls follow
// through the page's Qt layout, and a page shown for the first time takes the sheet's current size.
#include "kit/ExTTPropertyPage.h"

class CResizablePropPage : public CExTTPropertyPage {
    Q_OBJECT
public:
    explicit CResizablePropPage(const QString& caption = {}, QWidget* parent = nullptr);
};
