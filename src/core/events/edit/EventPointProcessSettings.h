#pragma once
// Point processes (events one sample long): a regular series or a renewal process with Poisson
// (exponential), gamma, Gaussian or uniform intervals inserted into one or more channels; a point
// made from every event of one or several channels (at a fraction of its length, its centre of
// gravity or its trace's maximum or minimum); and the intervals of a channel shuffled or resampled.
#include <string>

#include "events/edit/EventBaseSettings.h"

class ISampleReader;

class CEventInsertRandomPointProcessSettings : public CEventBaseSettings {
public:
    enum EWindow : int { kWholeFile = 0, kVisibleScreen = 1, kUserTime = 2, kFixedNumber = 3 };
    enum EFirst : int { kFixedStart = 0, kExpectation = 1, kRandomStart = 2 };
    enum EDistribution : int { kPoisson = 0, kGamma = 1, kGaussian = 2, kUniform = 3, kRegular = 4 };

    CEventInsertRandomPointProcessSettings();
    std::string GetRuntimeClassName() const override { return "CEventInsertRandomPointProcess"; }
    // The base block, then i32 1, window, user start, user end, fixed number, distribution, mean,
    // s.d./shape, start time, minimum, maximum, first-event rule, start time again.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    int m_NumChans = 1;            // channels to write, from the destination on (not stored)
    float m_Mean = 100.0f;         // ms
    float m_SDShape = 10.0f;
    float m_MaxInterval = 5000.0f;
    float m_MinInterval = 3.0f;
    int m_Window = kWholeFile;
    float m_StartTime = 100.0f;
    float m_UserStart = 0.0f;
    int m_FixedNumber = 10;
    int m_FirstRule = kFixedStart;
    float m_UserEndMax = 3.4028235e38f;
    float m_UserEnd = 10.0f;
    int m_Distribution = kPoisson;
};

// The minimum interval not below the maximum.
extern const char* const kMinNotBelowMaxText;
// A distribution whose draws almost never fall between the minimum and maximum interval.
extern const char* const kIntervalsOutOfLimitsText;

bool InsertRandomPointProcess(CDataDoc& doc, const CEventInsertRandomPointProcessSettings& s);

class CMakePointProcessSettings : public CEventBaseSettings {
public:
    enum EPosition : int { kRelative = 0, kCentreOfGravity = 1, kMax = 2, kMin = 3 };

    CMakePointProcessSettings();
    std::string GetRuntimeClassName() const override { return "CMakePointProcess"; }
    // The base block, then i32 1, f64 fraction, i32 position type.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    double m_Fraction = 0.5;
    int m_Position = kRelative;
};

bool MakePointProcess(CDataDoc& doc, const CMakePointProcessSettings& s);
// First k from s at which the running sum of |samples| over [s, e) reaches half its total; s for
// fewer than two samples or when none does.
int FindCentreOfGravity(ISampleReader& doc, int trace, int s, int e);

class CEventShuffleResampleSettings : public CEventSel1SourceDestSettings {
public:
    CEventShuffleResampleSettings();
    std::string GetRuntimeClassName() const override { return "CEventShuffleResample"; }
    std::string GetLogHeader() const override;
    int m_Randomise = 0;   // 0 shuffle, 1 resample
};

bool ShuffleResampleEvents(CDataDoc& doc, const CEventShuffleResampleSettings& s);
