#pragma once
// CInterruptProg: the progress window of long operations that run on the user-interface thread:
// two text lines, a bar and Cancel. The caller's loop updates it once per step and polls it; a poll
// lets pending input through. Cancel only sets a flag; the window stays until the caller finishes it.
// While it exists its owner (or the main window) takes no input.
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class CInterruptProg : public QDialog {
    Q_OBJECT
public:
    // With a null owner nothing is created and every later call has no visible effect.
    CInterruptProg(QWidget* owner, const QString& text, bool showBar, int lower, int upper, bool enableCancel);
    // Blocks the main window; Cancel is shown or hidden.
    CInterruptProg(const QString& text, bool showBar, int lower, int upper, bool showCancel);
    ~CInterruptProg() override;

    void SetText1(const QString& text);
    void SetText2(const QString& text);
    // Lets pending input through and returns whether Cancel was pressed.
    bool CheckInterrupt();
    bool UpdateText(const QString& text);
    bool UpdateProgress(int pos, const QString& text);
    bool SetProgressPos(int pos);
    // Closes the window and gives the input back to its owner.
    void Finish();

    bool IsCreated() const { return m_bCreated; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QString Text1() const;
    QString Text2() const;

public slots:
    void OnBnClickedCancel() { m_bInterrupted = true; }

protected:
    void reject() override { OnBnClickedCancel(); }   // Esc and the close box act as Cancel
    void closeEvent(QCloseEvent* e) override;

private:
    void Create(QWidget* owner, Qt::WindowModality modality, const QString& text, bool showBar, int lower, int upper);

    bool m_bInterrupted = false;
    bool m_bCreated = false;
    QLabel* m_pText1 = nullptr;
    QLabel* m_pText2 = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCancel = nullptr;
};
