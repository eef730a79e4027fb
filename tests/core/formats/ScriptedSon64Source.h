#pragma once
// A 64-bit Spike2 file for tests: channels described in memory, answering ISon64Source's calls as the
// filing library answers them (channels from 1, reads from a start tick to before an end tick).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/Spike64Doc.h"

struct cScriptedS64Chan {
    int kind = kS64Off;
    std::int64_t divide = 1;
    double scale = 1.0, offset = 0.0;
    std::string title, comment = "No comment";
    // Waveform: runs of contiguous samples, each from its first tick.
    struct cRun {
        std::int64_t first = 0;
        std::vector<std::int16_t> samples;
    };
    std::vector<cRun> runs;
    std::vector<std::int64_t> ticks;   // events, level transitions
    int initialLevel = 0;              // level channels: the level before the first transition
    std::vector<cS64Marker> markers;
    std::vector<std::pair<std::int64_t, std::string>> texts;
    std::vector<std::pair<std::int64_t, std::vector<std::int16_t>>> waveMarks;
    int points = 0, preTrig = 0;
    std::int64_t maxTime = -1;
};

class CScriptedSon64Source : public ISon64Source {
public:
    std::int64_t fileEnd = 100000;
    double timeBase = 1e-6;
    std::string comments[5];
    std::uint8_t timeDate[8] = {0, 30, 20, 10, 5, 6, 0xE8, 0x07};   // 10:20:30 on 5-6-2024
    std::map<int, cScriptedS64Chan> chans;
    int maxChans = 8;
    int readCalls = 0;

    std::int64_t MaxTime() const override { return fileEnd; }
    void TimeDate(std::uint8_t out[8]) const override { std::memcpy(out, timeDate, 8); }
    std::string GetFileComment(int n) const override { return n >= 1 && n <= 5 ? comments[n - 1] : ""; }
    double GetTimeBase() const override { return timeBase; }
    int MaxChans() const override { return maxChans; }
    const cScriptedS64Chan* Find(int c) const
    {
        auto it = chans.find(c);
        return it == chans.end() ? nullptr : &it->second;
    }
    int ChanType(int c) const override { return Find(c) ? Find(c)->kind : kS64Off; }
    double GetChanScale(int c) const override { return Find(c) ? Find(c)->scale : 1.0; }
    double GetChanOffset(int c) const override { return Find(c) ? Find(c)->offset : 0.0; }
    std::string GetChanTitle(int c) const override { return Find(c) ? Find(c)->title : ""; }
    std::string GetChanComment(int c) const override { return Find(c) ? Find(c)->comment : ""; }
    std::int64_t ChanDivide(int c) const override { return Find(c) ? Find(c)->divide : 1; }
    std::int64_t ChanMaxTime(int c) const override
    {
        const cScriptedS64Chan* ch = Find(c);
        if (!ch) return -1;
        if (ch->maxTime >= 0) return ch->maxTime;
        std::int64_t last = -1;
        for (const auto& r : ch->runs)
            if (!r.samples.empty()) last = std::max(last, r.first + std::int64_t(r.samples.size() - 1) * ch->divide);
        return last;
    }
    int GetExtMarkInfo(int c, int* rows) const override
    {
        const cScriptedS64Chan* ch = Find(c);
        *rows = ch ? ch->points : 0;
        return ch ? ch->preTrig : 0;
    }
    int ReadWaveS(int c, std::int16_t* buffer, int max, std::int64_t start, std::int64_t end, std::int64_t* first) override
    {
        ++readCalls;
        const cScriptedS64Chan* ch = Find(c);
        if (!ch) return 0;
        for (const auto& r : ch->runs) {
            const std::int64_t n = std::int64_t(r.samples.size());
            std::int64_t k = start <= r.first ? 0 : (start - r.first + ch->divide - 1) / ch->divide;
            if (k >= n) continue;
            int got = 0;
            *first = r.first + k * ch->divide;
            while (k < n && got < max && r.first + k * ch->divide < end) buffer[got++] = r.samples[std::size_t(k++)];
            if (got > 0) return got;
        }
        return 0;
    }
    int Read1WaveMark(int c, std::int64_t* tick, std::int16_t* buffer, std::int64_t start, std::int64_t end) override
    {
        const cScriptedS64Chan* ch = Find(c);
        if (!ch) return 0;
        for (const auto& m : ch->waveMarks)
            if (m.first >= start && m.first < end) {
                *tick = m.first;
                std::copy(m.second.begin(), m.second.end(), buffer);
                return 1;
            }
        return 0;
    }
    int ReadEvents(int c, std::int64_t* buffer, int max, std::int64_t start, std::int64_t end) override
    {
        const cScriptedS64Chan* ch = Find(c);
        int n = 0;
        if (ch)
            for (std::int64_t t : ch->ticks)
                if (t >= start && t < end && n < max) buffer[n++] = t;
        return n;
    }
    int ReadLevels(int c, std::int64_t* buffer, int max, std::int64_t start, std::int64_t end, int* level) override
    {
        const cScriptedS64Chan* ch = Find(c);
        int n = 0, before = 0;
        if (ch) {
            for (std::int64_t t : ch->ticks) {
                if (t < start) ++before;
                else if (t < end && n < max) buffer[n++] = t;
            }
            // The level at the batch's start: the initial level flipped by each transition before it.
            *level = (ch->initialLevel + before) % 2;
        }
        return n;
    }
    int ReadMarkers(int c, cS64Marker* buffer, int max, std::int64_t start, std::int64_t end) override
    {
        const cScriptedS64Chan* ch = Find(c);
        int n = 0;
        if (ch)
            for (const cS64Marker& m : ch->markers)
                if (m.m_Tick >= start && m.m_Tick < end && n < max) buffer[n++] = m;
        return n;
    }
    int Read1TextMark(int c, std::int64_t* tick, std::string* text, std::int64_t start, std::int64_t end) override
    {
        const cScriptedS64Chan* ch = Find(c);
        if (ch)
            for (const auto& m : ch->texts)
                if (m.first >= start && m.first < end) {
                    *tick = m.first;
                    *text = m.second;
                    return 0;
                }
        return -1;
    }
};

// The 64-bit Spike2 document over a scripted file; openResult stands for what the library's open returns.
class CScriptedSpike64Doc : public CSpike64Doc {
public:
    explicit CScriptedSpike64Doc(std::shared_ptr<CScriptedSon64Source> source, int openResult = 1)
        : m_Script(std::move(source)), m_OpenResult(openResult) {}

protected:
    int OpenSource(const std::string&, std::unique_ptr<ISon64Source>& source) override
    {
        if (m_OpenResult > 0) source = std::make_unique<cForward>(m_Script);
        return m_OpenResult;
    }

private:
    // Hands the document a source of its own that forwards to the shared script.
    struct cForward : CScriptedSon64Source {
        explicit cForward(std::shared_ptr<CScriptedSon64Source> s) : m_S(std::move(s)) {}
        std::int64_t MaxTime() const override { return m_S->MaxTime(); }
        void TimeDate(std::uint8_t out[8]) const override { m_S->TimeDate(out); }
        std::string GetFileComment(int n) const override { return m_S->GetFileComment(n); }
        double GetTimeBase() const override { return m_S->GetTimeBase(); }
        int MaxChans() const override { return m_S->MaxChans(); }
        int ChanType(int c) const override { return m_S->ChanType(c); }
        double GetChanScale(int c) const override { return m_S->GetChanScale(c); }
        double GetChanOffset(int c) const override { return m_S->GetChanOffset(c); }
        std::string GetChanTitle(int c) const override { return m_S->GetChanTitle(c); }
        std::string GetChanComment(int c) const override { return m_S->GetChanComment(c); }
        std::int64_t ChanDivide(int c) const override { return m_S->ChanDivide(c); }
        std::int64_t ChanMaxTime(int c) const override { return m_S->ChanMaxTime(c); }
        int GetExtMarkInfo(int c, int* rows) const override { return m_S->GetExtMarkInfo(c, rows); }
        int ReadWaveS(int c, std::int16_t* b, int m, std::int64_t s, std::int64_t e, std::int64_t* f) override
        {
            return m_S->ReadWaveS(c, b, m, s, e, f);
        }
        int Read1WaveMark(int c, std::int64_t* t, std::int16_t* b, std::int64_t s, std::int64_t e) override
        {
            return m_S->Read1WaveMark(c, t, b, s, e);
        }
        int ReadEvents(int c, std::int64_t* b, int m, std::int64_t s, std::int64_t e) override
        {
            return m_S->ReadEvents(c, b, m, s, e);
        }
        int ReadLevels(int c, std::int64_t* b, int m, std::int64_t s, std::int64_t e, int* l) override
        {
            return m_S->ReadLevels(c, b, m, s, e, l);
        }
        int ReadMarkers(int c, cS64Marker* b, int m, std::int64_t s, std::int64_t e) override
        {
            return m_S->ReadMarkers(c, b, m, s, e);
        }
        int Read1TextMark(int c, std::int64_t* t, std::string* x, std::int64_t s, std::int64_t e) override
        {
            return m_S->Read1TextMark(c, t, x, s, e);
        }
        std::shared_ptr<CScriptedSon64Source> m_S;
    };
    std::shared_ptr<CScriptedSon64Source> m_Script;
    int m_OpenResult;
};
