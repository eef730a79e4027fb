#pragma once
// CTransformTraceDlg: the base of the dialogs of transforms applied to a list of traces one trace
// at a time, and of every filter dialog. It edits a CTransformTraceSettings: the trace list
// ("Traces to process", checked against the document when the focus leaves it), Replace or Add,
// and opens the preview (CTransformPreview), which shows the first listed trace raw and transformed.
#include "transforms/PreviewHost.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CTransformTraceSettings;
class QBoxLayout;
class QRadioButton;

class CTransformTraceDlg : public CTransformDlg, public CPreviewHost {
    Q_OBJECT
public:
    CTransformTraceDlg(CTransformTraceSettings& settings, QWidget* parent = nullptr);
    ~CTransformTraceDlg() override;   // closes an open preview first

    CTransformTraceSettings& TraceSettings() const { return m_TraceSettings; }
    // The trace list, the Replace/Add radios and, when preview is set, the Preview button.
    void CreateTraceControls(QBoxLayout* layout, bool preview, const QString& listLabel = QStringLiteral("Traces to process (1-128)"),
                             const QString& replaceText = QStringLiteral("Replace trace(s)"),
                             const QString& addText = QStringLiteral("Add trace(s)"));

    // Runs the block routine of the settings on the preview's raw sweep, in memory.
    void UpdatePreview() override;
    bool IsPreviewBusy() const override;
    // "Preview": opens the preview beside the dialog (not in multi-batch configuration mode).
    void OnBnClickedPreview();

    CEditEnter* m_pTraceList = nullptr;
    QRadioButton* m_pReplace = nullptr;
    QRadioButton* m_pAdd = nullptr;
    QPushButton* m_pPreviewButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The trace list lost the focus: a list that does not parse against the document comes back
    // as it was; a new one moves the preview to its first trace.
    void OnTraceListKillFocus();

    CTransformTraceSettings& m_TraceSettings;
};
