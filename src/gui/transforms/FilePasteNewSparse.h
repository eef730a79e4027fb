#pragma once
// CFilePasteNewSparse: the "Paste New Sparse File" dialog of File > New > From clipboard > Sparse
// data: the sample interval (never above the smallest step between the rows' times) and the number
// of samples per trace, how the samples between the points are filled, whether the row above the
// data holds trace labels, and the new file's comment.
#include <array>

#include "kit/ExTooltipDialog.h"
#include "transforms/NewFileFromClipboard.h"

class CEditEnter;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CFilePasteNewSparse : public CExTooltipDialog {
    Q_OBJECT
public:
    CFilePasteNewSparse(const SSparseNewFileData& points, QWidget* parent = nullptr);

    void accept() override;
    // Leaving the interval box: an interval above the smallest time step is lowered to it (with a
    // message); the number of samples follows the interval. An interval too large is left alone when
    // the focus goes to OK (which refuses it in its own words and stays open) or Cancel.
    void OnKillFocusInterval();
    void OnMethodClicked();
    // "Show": the interpolation window on the points at this dialog's sample interval; its method
    // and extrapolation are taken back.
    void OnBnClickedShow();

    SSparseNewFileSettings m_Settings;
    CEditEnter* m_pInterval = nullptr;
    CEditEnter* m_pSamples = nullptr;
    std::array<QRadioButton*, 7> m_pMethods{};
    QCheckBox* m_pExtrapolate = nullptr;
    QPushButton* m_pShow = nullptr;
    QCheckBox* m_pUseLabels = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The least number of samples the dialog takes.
    static constexpr int kLeastSamples = 5;
    // The number of samples the dialog proposes: the points' last time over the interval, plus one,
    // and never fewer than it takes (a count it would itself refuse at the next reading).
    int ProposedSampleCount() const;
    // False after the message when the interval exceeds the smallest time step (then lowered to it).
    bool CheckInterval(const char* firstLine);

    const SSparseNewFileData& m_Data;
};
