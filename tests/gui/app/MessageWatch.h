#pragma once
// Message boxes shown while a CMessageWatch lives: counted, their texts kept, and each closed as it
// shows (for the tour's tables, which go on with the window the message was about).
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

class CMessageWatch : public QObject {
public:
    CMessageWatch() { qApp->installEventFilter(this); }
    ~CMessageWatch() override { qApp->removeEventFilter(this); }
    int count = 0;
    QString last;
    QString lastFrom;   // the title of the window the last message was about (its parent's window)

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(o)) {
                ++count;
                last = box->text();
                lastFrom = box->parentWidget() ? box->parentWidget()->window()->windowTitle() : QString();
                QPointer<QMessageBox> closing(box);
                QTimer::singleShot(0, box, [closing] {
                    if (closing) closing->reject();
                });
            }
        return false;
    }
};
