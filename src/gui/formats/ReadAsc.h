#pragma once
// CReadAsc ("Text File Properties"): how to read a text table, with a preview of the file's first
// lines: the columns to skip at the left, the non-data rows at the top (and which of them names the
// traces), and the sample interval. "<>" and "><" widen and narrow the preview's tab stops.
#include "kit/ExTooltipDialog.h"
#include "formats/ReaderQuestions.h"

class CEditEnter;
class QPlainTextEdit;
class QPushButton;

class CReadAsc : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CReadAsc(QWidget* parent = nullptr);

    // The layout edited: the caller sets it before the dialog runs and reads it after OK.
    CReadAscSettings m_Settings;

    CEditEnter* SkipColumnsEdit() const { return m_pSkipColumns; }
    CEditEnter* NonDataRowsEdit() const { return m_pNonDataRows; }
    CEditEnter* IntervalEdit() const { return m_pInterval; }
    CEditEnter* LabelRowEdit() const { return m_pLabelRow; }
    QPlainTextEdit* PreviewEdit() const { return m_pPreview; }
    QPushButton* WiderButton() const { return m_pWider; }
    QPushButton* NarrowerButton() const { return m_pNarrower; }
    QPushButton* OkButton() const { return m_pOK; }

public slots:
    void accept() override;
    void OnWider();
    void OnNarrower();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnKillFocusNonDataRows();
    void EnableLabelRow();
    void ApplyTabWidth();

    CEditEnter* m_pSkipColumns = nullptr;
    CEditEnter* m_pNonDataRows = nullptr;
    CEditEnter* m_pInterval = nullptr;
    QPlainTextEdit* m_pPreview = nullptr;
    CEditEnter* m_pLabelRow = nullptr;
    QPushButton* m_pWider = nullptr;
    QPushButton* m_pNarrower = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};
