#pragma once
// CEventChanListEdit: a list of event channels, held as zero-based indices and shown compactly as
// letters ("a-c f ") while EventChannelNumber is 26, else as one-based numbers ("1-3 6 ").
#include <vector>

#include "kit/EditEnter.h"

class CEventChanListEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CEventChanListEdit(QWidget* parent = nullptr);

    // keepOrder false: typed lists are sorted and freed of duplicates. notify: typed changes are reported.
    void Init(const std::vector<int>& list, bool keepOrder, bool notify);
    // Every index must lie within the current mode's channels, else string 231 and no change.
    void SetChanList(const std::vector<int>& list, bool notify);
    void SetChanPair(int first, int second, bool notify) { SetChanList({first, second}, notify); }
    // Replace the first or second element (which the list must hold) and show the list, unreported.
    void SetFirstChan(int channel) { SetElement(0, channel); }
    void SetSecondChan(int channel) { SetElement(1, channel); }
    // Parses text as typed text is parsed and shows the result.
    void SetFromText(const QString& text, bool notify);
    std::vector<int> GetChanList() const { return m_List; }
    QString GetListText() const { return m_ListText; }

signals:
    // The list changed (the parent's EVENT_CHAN_LIST_CHANGED); queued.
    void EventChanListChanged(int id);

protected:
    bool OnKillFocus() override;

private:
    bool InRange(int channel) const;
    void SetElement(std::size_t i, int channel);
    void ParseAndShow(const QString& text);
    void ShowList();
    void Post();

    std::vector<int> m_List;
    QString m_ListText;
    bool m_bKeepOrder = false;
    bool m_bNotify = false;
    bool m_bInit = false;
};
