#pragma once
// Event label filter: copies into the destination the source events whose label contains, or exactly
// matches, a search text (with or without regard to case); optionally the search text becomes the
// destination's label and is removed from the copied labels.
#include <string>

#include "events/edit/EventBaseSettings.h"

// Text match of the label dialogs: equality (exact) or containment, lower-cased unless case matters.
bool LabelTextMatches(const std::string& label, const std::string& text, bool caseSensitive, bool exact);
// Every occurrence of text removed from label (exact, case-sensitive).
std::string RemoveLabelText(std::string label, const std::string& text);

class CEventLabelFilterSettings : public CEventBaseSettings {
public:
    CEventLabelFilterSettings();
    std::string GetRuntimeClassName() const override { return "CEventLabelFilter"; }
    // The base block, then i32 2, i32 case sensitive, i32 match mode, string search text, i32 set as
    // label.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    // An empty search text is refused with its message; then the base checks.
    bool ValidateLabelChans() const;
    bool LabelMatches(const std::string& label) const
    {
        return LabelTextMatches(label, m_SearchText, m_CaseSensitive != 0, m_MatchMode == 1);
    }

    int m_CaseSensitive = 0;
    int m_MatchMode = 0;   // 0 contains, 1 exact
    std::string m_SearchText;
    int m_SetAsLabel = 1;
};

bool FilterEventsByLabel(CDataDoc& doc, const CEventLabelFilterSettings& s);

// The common end of the label and marker operations: the event windows are told why (recolour
// cause 2), the views updated, the report added to the history.
void FinishLabelOperation(CDataDoc& doc, const CEventBaseSettings& s);
// Their common start: false when the destination is locked; otherwise the destination is emptied.
bool StartLabelOperation(CDataDoc& doc, const CEventBaseSettings& s);
