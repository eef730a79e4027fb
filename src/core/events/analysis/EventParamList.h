#pragma once
// The event parameter list: one tab-separated text row per event of a source channel with the
// parameters the user ticks (times, durations, gaps, frequencies, intervals, values, tags, labels,
// colours, phases, latencies and counts against a second channel, and measurements of a trace inside
// each event), under an optional header. "List" shows it in the results window, "Save" writes it to a
// text file; in batch mode the runner makes it for each chosen data file.
#include <array>
#include <functional>
#include <string>

#include "events/edit/EventBaseSettings.h"

class CDataDoc;
class CStdioFile;

class CEventListSettings : public CEventBaseSettings {
public:
    // The choices in column order (the trace-based groups last, the PC columns after them).
    enum EChoice : int {
        kID,
        kOnTime,
        kElapsedOnTime,
        kDuration,
        kNumSamples,
        kGap,
        kFreq,
        kInterval,
        kDutyCycle,
        kVarVal,
        kPhase,
        kLatEarlier,
        kLatNearest,
        kLatPaired,
        kCountIn,
        kCountFrom,
        kTagged,
        kLabel,
        kColour,
        kStats2In1,
        kP2PAmp,
        kP2PDur,
        kMaxValTime,
        kMinValTime,
        kNormalStats,
        kRobustStats,
        kArea,
        kAreaReBase,
        kSlope,
        kRMS,
        kEnergy,
        kAutoRhythm,
        kPC1,
        kPC2,
        kPC3,
        kNumChoices
    };
    static constexpr int kFirstTraceChoice = kP2PAmp;

    CEventListSettings();
    std::string GetRuntimeClassName() const override { return "CEventList"; }

    // The check box caption of a choice.
    static const char* ChoiceCaption(int choice);
    static bool ChoiceNeedsSecondChan(int choice);
    // Any ticked choice relates the source to the second channel.
    bool NeedsSecondChan() const;
    bool IsChecked(int choice) const { return m_Choices[std::size_t(choice)] != 0; }

    bool m_bListMode = true;   // "List" (to the results window) rather than "Save"
    int m_TimeUnit = 0;        // 0 ms, 1 s
    int m_TagFilter = 0;       // 0 every event, 1 tagged only, 2 untagged only
    int m_TextHdr = 1;
    std::array<int, kNumChoices> m_Choices{};
};

// Builds the list of doc's source channel, handing each row (with rowEnd) to sink; sink returns false
// to stop. False, after message 137, when the source channel (or the second channel a ticked choice
// needs) holds no events, or after a problem the process-error text names.
bool MakeEventList(CDataDoc& doc, const CEventListSettings& s, const char* rowEnd,
                   const std::function<bool(const std::string&)>& sink);
// The runner's writer: into file (rows ending "\n", the file being in text mode), or with no file the
// whole text to the results window.
bool WriteEventList(CDataDoc& doc, const CEventListSettings& s, CStdioFile* file);
// The list of one document as one text (rows ending "\r\n").
std::string EventListText(CDataDoc& doc, const CEventListSettings& s);
