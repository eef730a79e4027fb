#pragma once
// CNonSelEdit: a multi-line text display whose text is not selected when it gets the focus by
// keyboard (the history, file comment and trace information windows).
#include <QPlainTextEdit>

class CNonSelEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CNonSelEdit(QWidget* parent = nullptr);

    void SetWindowText(const QString& text) { setPlainText(text); }
    QString GetWindowText() const { return toPlainText(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
};
