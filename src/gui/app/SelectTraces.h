#pragma once
// CSelectTraces ("Select Axes"): asks for a list of axes, or of traces in traces mode, as text.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CSelectTraces : public QDialog {
    Q_OBJECT
public:
    explicit CSelectTraces(QWidget* parent = nullptr);

    int DoModal();   // IDOK or IDCANCEL; m_List holds the text after IDOK
    // OK: a text that is no list of numbers is refused aloud and the dialog stays open.
    void accept() override;

    int m_TracesMode = 0;
    QString m_List;

    QLineEdit* Edit() const { return m_pEdit; }
    QLabel* Label() const { return m_pLabel; }

private:
    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
};
