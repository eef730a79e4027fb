#pragma once
// CTraceListEdit: a list of traces, held as zero-based indices and shown compactly one-based
// ("1-3 7 "). A typed list is parsed when the focus leaves (numbers 1 to the trace count, sorted,
// duplicates removed); a refused text gives the parser's message and the list in force shows again.
#include <vector>

#include "kit/EditEnter.h"

class CTraceListEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CTraceListEdit(QWidget* parent = nullptr);

    void SetTraceList(const std::vector<int>& list, int traceCount);
    // Parses text; on success stores and shows the list and returns true, else changes nothing.
    bool SetText(const QString& text);
    void GetTraceList(std::vector<int>& out) const { out = m_List; }
    QString GetText() const { return m_ListText; }

signals:
    // A typed list was accepted (the parent's EDIT_LOST_FOCUS); the parent never gets KillFocus.
    void EditLostFocus(int id);

protected:
    bool OnKillFocus() override;

private:
    QString m_ListText;
    std::vector<int> m_List;
    int m_nTraceCount = 0;
};
