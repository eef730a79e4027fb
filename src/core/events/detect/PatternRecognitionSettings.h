#pragma once
// Template recognition: the settings and template state of the single-trace recognition
// (CPatternRecognitionSettings) and of the multi-trace one (CMultiTracePatternSettings), with their
// settings-file blocks, history texts and the older pattern file (".ptn").
//
// Single-trace settings-file block, after the analysis region: i32 schema 3, i32 count c and c f32
// captured samples, i32 multiplier, i32 spare bins, i32 template length, i32 template start, f32
// capture window start and end (ms), i32 end cursor, i32 start cursor, i32 goodness trace, f32
// allowed error, i32 template type, i32 template trace, i32 adaptive average, f32 minimum
// peak-to-peak. Schema 1 holds i32 length and that many f32 template values in place of the capture
// (multiplier 1, no spare bins).
//
// Multi-trace block: i32 version 1, string source channels, i32 multiplier, i32 spare bins, f32
// search slack (ms), i32 scaled, f32 minimum peak-to-peak, f32 allowed error.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;
class CSettingsRegistry;

// One match of the last run: position (multiplied-rate samples from the region start), value and
// the matched waveform (n values at the multiplied rate).
struct CTemplateMatch {
    int m_Position = 0;
    float m_Value = 0.0f;
    std::vector<float> m_Samples;
};

// Hooks a window gives a run (all optional): the accepted count changed, the template changed.
struct cTemplateRunHooks {
    std::function<void(int)> count;
    std::function<void(const std::vector<float>&)> templateChanged;
};

class CPatternRecognitionSettings : public CEventWndBaseSettings {
public:
    enum EType : int { kFixed = 0, kAdaptive = 1, kScaled = 2 };
    static constexpr int kHistBins = 500;

    CPatternRecognitionSettings();
    std::string GetRuntimeClassName() const override { return "CPatternRecognition"; }
    void Serialize(CArchive& ar) override;
    // The history text; the capture log is emptied into it.
    std::string GetLogHeader() const override;

    // The template from the capture at the current multiplier and spare bins.
    void DeriveTemplate();
    // Reads an older pattern file: 2 bytes, i32 type, f32 allowed error, i32 length L, f32 capture
    // window start and end, L f32 values. A file whose length or values do not fit is refused
    // (CArchiveException with a message naming the problem) and nothing changes.
    void LoadPatternFile(const std::string& path);
    // True for the channel types the recognition writes (1, 2, 3).
    static bool IsTemplateChanType(int type) { return type >= 1 && type <= 3; }
    // The template of a channel written by an earlier run, with the run's settings.
    bool RetrieveFrom(const CDataDoc& doc, int chan);
    // Captures the template between times t0 < t1 (ms) of the parent trace; false, after the message,
    // when it is too short or starts within the spare bins.
    bool CaptureFromTimes(CDataDoc& doc, float t0, float t1);
    // The mean of the last run's matched waveforms as the template; false without matches.
    bool TemplateFromAverage();

    // Settings.
    int m_nStartCursor = 1, m_nEndCursor = 2;
    int m_nTemplateType = kFixed;
    float m_fAllowedError = 25.0f;
    float m_fGoodnessOfFit = 4.0f;
    int m_nAdaptiveAvg = 8;
    float m_fMinPk2Pk = 0.0f;
    int m_bGoodnessTrace = 0, m_bTemplateTrace = 0, m_bMatchOnlyFile = 0;
    int m_nFreqMult = 1;
    int m_nSpareBins = 10;

    // Template state.
    std::vector<float> m_fCaptured;
    std::vector<float> m_fTemplate;
    int m_nTemplateLen = 0;
    int m_nTemplateStart = 0;
    float m_fPatWin0 = -1.0f, m_fPatWin1 = -1.0f;
    mutable std::string m_strCaptureLog;

    // Results of the last run.
    std::array<int, kHistBins> m_nErrorHist{};
    std::vector<CTemplateMatch> m_matches;
    cTemplateRunHooks m_Hooks;
    // Set by the window's Analyse: the run asks for the diagnostic and match-only files. The window
    // refuses the diagnostic traces with its Batch option on, while the match-only file is asked for
    // on the first file of its batch too; the batch runner without the window writes neither.
    bool m_bInteractive = false;
    const CDataDoc* m_pLogDoc = nullptr;
};

class CMultiTracePatternSettings : public CEventWndBaseSettings {
public:
    CMultiTracePatternSettings();
    std::string GetRuntimeClassName() const override { return "CMultiTracePatternRecognition"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    // The primary channel's template from its first event; the capture checks come first (false,
    // after their message, when one fails). primary: index into m_sourceChans.
    bool Capture(CDataDoc& doc, int primary);
    // The primary template again from the capture at the current multiplier and spare bins.
    void DeriveTemplate();
    int PrimaryChan() const
    {
        return m_nPrimary >= 0 && m_nPrimary < int(m_sourceChans.size()) ? m_sourceChans[std::size_t(m_nPrimary)] : -1;
    }

    std::string m_strSourceChans;
    int m_nFreqMult = 1;
    int m_nSpareBins = 10;
    float m_fSearchSlack = 0.0f;   // ms
    int m_bScaled = 0;
    float m_fMinPk2Pk = 0.0f;
    float m_fAllowedError = 25.0f;
    float m_fGoodnessOfFit = 4.0f;

    std::vector<int> m_sourceChans;
    int m_nPrimary = 0;
    std::vector<float> m_fCaptured;
    std::vector<float> m_fTemplate;
    int m_nTemplateStart = 0;
    int m_nTemplateLen = 0;
    int m_nPrimaryCount = 0;   // primary matches of the last run after their own filters
    cTemplateRunHooks m_Hooks;
    const CDataDoc* m_pLogDoc = nullptr;
};

// The Load button's choice: a settings file by its extension ".skmr-cfg" in any letter case, else
// an older pattern file.
bool IsTemplateSettingsFile(const std::string& path);

// Texts.
extern const char* const kNeedTemplateText;       // "You need to define a template before analysing."
extern const char* const kTemplateTooShortText;   // "You need at least 5 data points in the template..."
extern const char* const kTemplateStartText;      // "The template must start at least %f ms ..."
extern const char* const kNotTemplateChanText;    // Retrieve from another channel
extern const char* const kNoMatchesForAverageText;

void RegisterPatternRecognitionClasses(CSettingsRegistry& registry);
