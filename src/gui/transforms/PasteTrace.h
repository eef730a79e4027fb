#pragma once
// CPasteTrace: the "Paste Trace" dialog of Edit > Paste > Paste trace > Contiguous: the clipboard's
// text (shown, read-only), the target trace, whether the first line is the trace's label, zero fill
// or a gap after the pasted numbers, and replace or add.
#include "transforms/PasteTraceSettings.h"
#include "transforms/TransformDlg.h"

class CTraceEdit;
class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

class CPasteTrace : public CTransformDlg {
    Q_OBJECT
public:
    explicit CPasteTrace(QWidget* parent = nullptr);

    CPasteTraceSettings m_Settings;
    CTraceEdit* m_pTarget = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QCheckBox* m_pFirstLineIsLabel = nullptr;
    QCheckBox* m_pZeroFill = nullptr;
    QRadioButton* m_pReplace = nullptr;
    QRadioButton* m_pAdd = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
