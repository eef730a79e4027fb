#pragma once
// CGetTagLabel ("Label"): one line of text for an event's label or tag.
#include <QDialog>
#include <QString>

class QLineEdit;

class CGetTagLabel : public QDialog {
    Q_OBJECT
public:
    explicit CGetTagLabel(QWidget* parent = nullptr);

    QString m_Label;
    QLineEdit* LabelEdit() const { return m_pEdit; }

    int DoModal();
    void accept() override;

private:
    QLineEdit* m_pEdit = nullptr;
};
