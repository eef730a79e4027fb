#pragma once
// COutput: the "Results" window that shows a text (reports, listings, the "Process errors" of batch
// runs), with Copy and adjustable tab stops. With m_ShowOK it becomes a small editor: OK returns
// IDOK with the edited text in m_OutputText.
#include <QString>

#include "kit/FixMinSizeDlg.h"

class QPlainTextEdit;
class QPushButton;

class COutput : public CFixMinSizeDlg {
    Q_OBJECT
public:
    explicit COutput(QWidget* parent = nullptr);

    // Runs the window modally: IDOK or IDCANCEL.
    int DoModal();
    void AddText(const QString& text);
    void SetTabWidth(int width);

    QString m_OutputText;
    int m_ReadOnly = 0;
    int m_ShowOK = 0;
    QString m_Title;
    int m_TabWidth = 48;

    QPlainTextEdit* Edit() const { return m_pEdit; }
    QPushButton* OkButton() const { return m_pOK; }
    QPushButton* CloseButton() const { return m_pClose; }

public slots:
    // Copies the selection, or everything when nothing is selected, then cancels the selection.
    void OnBnClickedCopy();
    void OnWider();
    void OnNarrower();

protected:
    bool OnInitDialog() override;

private:
    QPlainTextEdit* m_pEdit = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pClose = nullptr;
};
