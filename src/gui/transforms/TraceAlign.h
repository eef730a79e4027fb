#pragma once
// CTraceAlign: the "Align Trace Baselines" dialog: the master trace, the traces to align, the start
// and end cursors (vertical datum lines of the view, numbered from 1), and the method: shift the data
// (a transform writing a new file) or shift the view's axes only.
#include "transforms/TraceAlignSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CSkelmora;
class QLabel;
class QRadioButton;

class CTraceAlign : public CTransformDlg {
    Q_OBJECT
public:
    explicit CTraceAlign(QWidget* parent = nullptr);

    // The method radios (one handler for both).
    void OnMethodChanged();

    CTraceAlignSettings m_Settings;
    CEditEnter* m_pEndCursor = nullptr;
    CEditEnter* m_pMaster = nullptr;
    CEditEnter* m_pStartCursor = nullptr;
    CEditEnter* m_pTraceList = nullptr;
    QRadioButton* m_pShiftData = nullptr;
    QRadioButton* m_pShiftScales = nullptr;
    QLabel* m_pExplanation = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// Moves the axes of the listed traces (one-based list) so that each trace's value at the sample
// nearest time sits at the same relative height of its axis as the master trace's on its own; the
// axes keep their ranges. Refuses, changing nothing, with a message: a master outside the traces, a
// trace not drawn on its own axis, a master value outside its axis. True when the axes moved.
bool AlignTraceScales(CSkelmora& view, int masterTrace, const std::string& traceList, double time);

// Transform > Align trace baselines (the whole command).
void RunTraceAlignCommand(CDataDoc& doc, CSkelmora* view, QWidget* parent);
