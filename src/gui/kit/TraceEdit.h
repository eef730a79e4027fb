#pragma once
// CTraceEdit: one trace, held zero-based and shown one-based; with allow none, -1 (none) shows as 0.
// A spin steps it; an optional name display shows the trace's label in the active document.
#include "kit/EditEnter.h"

class CSpinButton;

class CTraceEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CTraceEdit(QWidget* parent = nullptr);

    // traceKind is the word the messages put before "trace" ("source", "reference" ...).
    void Init(int initialTrace, int highestTrace, bool allowNone, const QString& traceKind);
    // Accepted from -1 (with allow none) or 0 up to the highest trace. A refused value shows
    // "Please enter a %s trace number %d - %d" with warn and changes nothing; without warn the
    // lowest accepted value is used instead. Before Init the value is only stored.
    void SetTrace(int trace, bool notify, bool warn);
    int GetTrace() const { return m_nTrace; }
    QString GetTraceText() const { return QString::number(m_nTrace + 1); }
    // A current trace above the new highest becomes the highest.
    void SetMaxTrace(int highest);
    // Without allow none, a current trace below 0 becomes 0.
    void SetAllowNone(bool allow);
    void AttachNameEdit(QWidget* item);
    void EnableWindow(bool enable) { setEnabled(enable); }
    void ShowWindow(bool show) { setVisible(show); }
    CSpinButton* GetSpin() const { return m_pSpin; }
    int GetMaxTrace() const { return m_nMaxTrace; }
    QWidget* NameItem() const { return m_pNameItem; }

signals:
    // The trace changed (the parent's TRACE_CHANGED); queued.
    void TraceChanged(int id, int trace);

protected:
    bool OnKillFocus() override;

private:
    void OnDeltaPos(int delta);
    void RefreshName();
    void Post(int trace);
    QString KindWord() const;

    QString m_TraceKind;
    CSpinButton* m_pSpin = nullptr;
    int m_nTrace = -2;   // not yet set
    int m_nMaxTrace = 127;
    bool m_bAllowNone = false;
    QWidget* m_pNameItem = nullptr;
};
