#pragma once
// CEventFromCursors ("Cursor Events"): the defaults with which the trace view inserts an event from
// two vertical cursors: the channel (a - z), the start and end cursor numbers, the one-based parent
// trace (1 to the trace count) and "Use as default".
#include <QDialog>

class QCheckBox;
class QSpinBox;

class CEventFromCursors : public QDialog {
    Q_OBJECT
public:
    explicit CEventFromCursors(QWidget* parent = nullptr);

    // Set before DoModal, read after OK. m_Trace is one-based.
    int m_Chan = 0;
    int m_StartCursor = 1;
    int m_EndCursor = 2;
    int m_Trace = 1;
    int m_NumTraces = 1;
    int m_UseDefaults = 0;

    int DoModal();
    void accept() override;

    QSpinBox* ChanBox() const { return m_pChan; }
    QSpinBox* StartBox() const { return m_pStart; }
    QSpinBox* EndBox() const { return m_pEnd; }
    QSpinBox* TraceBox() const { return m_pTrace; }
    QCheckBox* DefaultCheck() const { return m_pDefault; }

private:
    QSpinBox* m_pChan = nullptr;
    QSpinBox* m_pStart = nullptr;
    QSpinBox* m_pEnd = nullptr;
    QSpinBox* m_pTrace = nullptr;
    QCheckBox* m_pDefault = nullptr;
};
