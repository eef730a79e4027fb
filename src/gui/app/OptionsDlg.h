#pragma once
// COptionsDlg ("Options"): the general options behind File > General options. The caller fills the
// members, runs DoModal and on IDOK writes them back.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int DoModal();   // IDOK or IDCANCEL

    int m_CancelSelAfterAction = 0;
    int m_HitMargin = 0;       // 0..20
    int m_ChanNaming = 0;      // 0 letters, 1 numbers
    int m_BootstrapReps = 0;

    QLineEdit* HitMarginEdit() const { return m_pHitMargin; }
    QLineEdit* BootstrapEdit() const { return m_pBootstrap; }
    QRadioButton* LettersButton() const { return m_pLetters; }
    QRadioButton* NumbersButton() const { return m_pNumbers; }
    QCheckBox* CancelSelCheck() const { return m_pCancelSel; }

public slots:
    void accept() override;   // validates, then takes the controls into the members

private:
    void ToControls();

    QCheckBox* m_pCancelSel = nullptr;
    QLineEdit* m_pHitMargin = nullptr;
    QRadioButton* m_pLetters = nullptr;
    QRadioButton* m_pNumbers = nullptr;
    QLineEdit* m_pBootstrap = nullptr;
};
