#pragma once
// CNewFileUser: the "New File" dialog of File > New > User-defined: the comment, the equation of the
// time (with the test calculator), the number of samples, the sample interval, and "Dummy data
// (event only file)", which disables the equation. OK evaluates the equation once at time 0 and stays
// open on a parse error (its message) or NaN.
#include "kit/ExTooltipDialog.h"
#include "transforms/NewFileFromClipboard.h"

class CEditEnter;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CNewFileUser : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CNewFileUser(QWidget* parent = nullptr);

    void accept() override;
    void OnTestCalc();
    void OnDummyData();

    SUserDefinedNewFile m_Settings;
    QPlainTextEdit* m_pComment = nullptr;
    CEditEnter* m_pEquation = nullptr;
    CEditEnter* m_pSamples = nullptr;
    CEditEnter* m_pInterval = nullptr;
    QCheckBox* m_pDummy = nullptr;
    QPushButton* m_pTestCalc = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
