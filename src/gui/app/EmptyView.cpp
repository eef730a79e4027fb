#include "app/EmptyView.h"

#include <QPalette>

CEmptyView::CEmptyView(CDocument& doc, QWidget* parent) : QWidget(parent), m_Doc(doc)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(200, 120);
    m_Doc.AddView(this);
}

CEmptyView::~CEmptyView() { m_Doc.RemoveView(this); }

void CEmptyView::OnUpdate(IDocView*, long) { update(); }
