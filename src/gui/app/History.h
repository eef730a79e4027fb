#pragma once
// CHistory ("Edit and Transform History"): shows and edits a document's history text. The caller
// sets m_History, runs DoModal and on IDOK takes the text back.
#include <QDialog>
#include <QString>

class QPlainTextEdit;

class CHistory : public QDialog {
    Q_OBJECT
public:
    explicit CHistory(QWidget* parent = nullptr);

    int DoModal();   // IDOK or IDCANCEL; m_History holds the edited text after IDOK

    QString m_History;
    int m_TabWidth = 32;

    QPlainTextEdit* Edit() const { return m_pEdit; }

public slots:
    // Removes the selected text, or all the text when nothing is selected.
    void OnBnClickedDel();
    void OnBnClickedCopy();
    void OnWider();
    void OnNarrower();

private:
    QPlainTextEdit* m_pEdit = nullptr;
};
