#pragma once
// CEmptyView: a plain white view that stands in a document window while the document's template has
// no view of its own; it follows the document's title.
#include <QWidget>

#include "platform/Document.h"

class CEmptyView : public QWidget, public IDocView {
    Q_OBJECT
public:
    CEmptyView(CDocument& doc, QWidget* parent = nullptr);
    ~CEmptyView() override;
    void OnUpdate(IDocView* sender, long hint) override;

private:
    CDocument& m_Doc;
};
