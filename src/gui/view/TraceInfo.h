#pragma once
// CTraceInfo ("Trace Information"): shows, trace by trace, the free text kept with each trace (what
// transforms wrote about it). A native data file's texts can be edited: Apply (and OK) store the
// shown text; the file must still be saved to keep it. Other files show them read-only.
#include <QDialog>

class CDataDoc;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CTraceInfo : public QDialog {
    Q_OBJECT
public:
    CTraceInfo(CDataDoc& doc, QWidget* parent = nullptr);

    // The text of trace (zero-based) shown.
    void ShowTrace(int trace);
    // The shown text stored as the current trace's (native files only).
    void OnApply();
    bool IsEditable() const { return m_bEditable; }

    QSpinBox* TraceEdit() const { return m_pTrace; }
    QPlainTextEdit* TextEdit() const { return m_pText; }
    QPushButton* ApplyButton() const { return m_pApply; }

protected:
    void accept() override;

private:
    CDataDoc& m_Doc;
    int m_Trace = 0;
    bool m_bEditable = false;
    QSpinBox* m_pTrace = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QPushButton* m_pApply = nullptr;
};
