#pragma once
// Event logic: each channel is a signal that is on during its events; the destination receives the
// AND, OR, XOR (odd parity) of the listed channels, the NOT of the source within the recording, an
// exact copy (EQUALS) or the source AND NOT any of the further listed channels. Before they are
// combined, the events of each channel are merged: overlapping and touching events become one.
//
// Results that come from the combining walks are new events (value 0, no label, tag 0), except that
// the OR keeps the colour of an event of the union formed by a single event, and the XOR colours its
// events after the operand event holding their start. Events added after one operand has run out are
// copies of the other's events, and the EQUALS copies every record.
#include <string>
#include <vector>

#include "events/edit/EventBaseSettings.h"
#include "events/edit/EventOpHelpers.h"

class CEventChan;

class CEventLogicSettings : public CEventBaseSettings {
public:
    enum EMode : int { kAnd = 0, kOr = 1, kXor = 2, kNot = 3, kEquals = 4, kAndNot = 5 };

    explicit CEventLogicSettings(int mode = kEquals);

    std::string GetRuntimeClassName() const override { return "CEventLogic"; }
    // The base block, then i32 1 and i32 mode; loading sets the batch name from the mode.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    // Sets the mode and the batch name that goes with it ("Event Logical AND" ...).
    void SetMode(int mode);
    static std::string BatchNameOf(int mode);
    // Whether the mode combines two or more sources (AND, OR, XOR, AND NOT).
    bool IsMultiSource() const { return m_Mode == kAnd || m_Mode == kOr || m_Mode == kXor || m_Mode == kAndNot; }
    // OK's own check for those modes: Source 1 and Source 2 must differ ("The source channels must be
    // different.").
    bool ValidateSources() const;

    int m_Mode = kEquals;
};

// The six operations; each writes the destination and the report (the runner has tested the lock).
void EventLogicAnd(CDataDoc& doc, const CEventLogicSettings& s);
void EventLogicOr(CDataDoc& doc, const CEventLogicSettings& s);
void EventLogicXor(CDataDoc& doc, const CEventLogicSettings& s);
void EventLogicNot(CDataDoc& doc, const CEventLogicSettings& s);
void EventLogicEquals(CDataDoc& doc, const CEventLogicSettings& s);
void EventLogicAndNot(CDataDoc& doc, const CEventLogicSettings& s);
// The runner's row: false, after the lock message, when the destination is locked; otherwise the
// operation of the mode and true.
bool RunEventLogic(CDataDoc& doc, CEventLogicSettings& s);

extern const char* const kSourcesMustDifferText;
extern const char* const kScratchChannelInUseText;
