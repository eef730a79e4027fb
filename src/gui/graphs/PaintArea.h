/*
 * Forwards a widget's virtual event handlers to callbacks, so an owner can draw and react without
 * a subclass of its own; a callback left unset is skipped.
 */
#pragma once
// CPaintArea: a child window whose painting, mouse moves, clicks and resizing its owner supplies.
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <functional>

class CPaintArea : public QWidget {
public:
    // Without tracking, Qt reports mouse moves only while a button is held, and moved would stay
    // silent on plain hovering.
    explicit CPaintArea(QWidget* parent = nullptr) : QWidget(parent) { setMouseTracking(true); }
    std::function<void(QPainter&)> paint;
    std::function<void(QPoint)> moved;
    std::function<void(QPoint)> clicked;
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        if (paint) paint(dc);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (resized) resized();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (moved) moved(e->position().toPoint());
        QWidget::mouseMoveEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (clicked && e->button() == Qt::LeftButton) clicked(e->position().toPoint());
        QWidget::mousePressEvent(e);
    }
};
