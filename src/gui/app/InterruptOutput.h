#pragma once
// CInterruptOutput: the "Progress" log window of a long operation: a growing read-only text with
// Skip and Cancel, adjustable tab stops, and a Close button once the work is done. With a null
// owner nothing is created. While it exists its owner takes no input.
#include "kit/ResizableDlg.h"

class QPlainTextEdit;
class QPushButton;

class CInterruptOutput : public CResizableDlg {
    Q_OBJECT
public:
    explicit CInterruptOutput(QWidget* owner);
    ~CInterruptOutput() override;

    void AddText(const QString& text);
    // printf-style; at most 998 characters per call, the rest dropped.
    void AddTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool CheckInterrupt();
    // 1 once per Skip press, else 2 once per Cancel press, else 0. Skip is reported first.
    int CheckSkipOrCancel();
    // Shows Close, hides Skip and Cancel and lets input through until Close is pressed.
    void WaitForClose();
    void Finish();
    void SetTabWidth(int width);

    bool IsCreated() const { return m_bCreated; }
    int GetTabWidth() const { return m_TabWidth; }
    const QString& GetLogText() const { return m_LogText; }
    QPushButton* SkipButton() const { return m_pSkip; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* CloseButton() const { return m_pClose; }

public slots:
    void OnBnClickedCancel() { m_bCancel = true; }
    void OnBnClickedSkip() { m_bSkip = true; }
    void OnOK() { m_bClosed = true; }
    void OnWider();
    void OnNarrower();

protected:
    void reject() override { OnBnClickedCancel(); }
    void accept() override { OnOK(); }
    void closeEvent(QCloseEvent* e) override;

private:
    void Pump();

    int m_TabWidth = 32;
    bool m_bCancel = false;
    bool m_bSkip = false;
    bool m_bClosed = false;
    bool m_bCreated = false;
    QString m_LogText;
    QPlainTextEdit* m_pEdit = nullptr;
    QPushButton* m_pClose = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pSkip = nullptr;
};
