#pragma once
// CPasteSparseTrace: the "Paste Sparse Trace" dialog of Edit > Paste > Paste trace > Sparse data: the
// clipboard's (time, value) rows (shown, read-only), the target trace, whether the row above the data
// is the trace's label, replace or add, and how the samples between the points are filled (a gap,
// or an interpolation, optionally extrapolated to the whole trace; "Show" shows it). The command
// reads the points.
#include <array>

#include "transforms/PasteSparseTraceSettings.h"
#include "transforms/TransformDlg.h"

class CTraceEdit;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CPasteSparseTrace : public CTransformDlg {
    Q_OBJECT
public:
    explicit CPasteSparseTrace(QWidget* parent = nullptr);

    // The gap-fill radios' texts and tooltips, by method (3 and 4 are hidden).
    static const char* const kMethodNames[7];
    static const char* const kMethodTips[7];

    CPasteSparseTraceSettings m_Settings;
    CTraceEdit* m_pTarget = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QCheckBox* m_pUseLabel = nullptr;
    QRadioButton* m_pReplace = nullptr;
    QRadioButton* m_pAdd = nullptr;
    std::array<QRadioButton*, 7> m_pMethods{};
    QCheckBox* m_pExtrapolate = nullptr;

    // A method radio: the extrapolation box and "Show" are enabled only while the method interpolates.
    void OnMethodClicked();
    // "Show": the interpolation window on the points; its method and extrapolation are taken back.
    void OnBnClickedShow();
    QPushButton* m_pShow = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
