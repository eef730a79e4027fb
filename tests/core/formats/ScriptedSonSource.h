#pragma once
// A Spike2 file held in memory: channels with runs of samples, event ticks and markers, answering
// ISonSource as the file reader does. Waveform reads are logged so that tests can check which ticks
// a refill asks for.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/SonSource.h"

class CScriptedSon : public ISonSource {
public:
    struct cRun {
        std::int32_t m_Start = 0;            // tick of the first sample
        std::vector<std::int16_t> m_Samples;
    };
    struct cChan {
        int m_Kind = kSonChanOff;
        std::string m_Title, m_Comment = "No comment";
        std::int32_t m_Divide = 1;
        float m_Scale = 6553.6f, m_Offset = 0.0f;
        float m_Low = -5.0f, m_High = 5.0f;
        std::vector<cRun> m_Runs;             // waveform data, in time order, not overlapping
        std::vector<std::int32_t> m_Ticks;    // events and level transitions
        bool m_InitHigh = false;              // level channels
        std::vector<cSonMarker> m_Marks;      // markers and wavemarks
        std::vector<std::string> m_Texts;     // text of each text marker
        int m_Points = 0, m_PreTrig = 0;      // wavemarks
    };
    struct cRead {
        int m_Chan;
        std::int32_t m_Start, m_End;
    };

    std::vector<cChan> m_Chans;
    std::int32_t m_MaxTime = 0;
    int m_UsPerTime = 1;
    std::vector<cRead> m_Reads;

    cChan& Add(int kind)
    {
        m_Chans.emplace_back();
        m_Chans.back().m_Kind = kind;
        return m_Chans.back();
    }
    // A waveform channel with one run of samples.
    cChan& AddWave(std::int32_t divide, std::int32_t start, std::vector<std::int16_t> samples)
    {
        cChan& c = Add(kSonAdc);
        c.m_Divide = divide;
        c.m_Runs.push_back({start, std::move(samples)});
        return c;
    }

    void GetTimeDate(std::uint8_t out[8]) const override
    {
        const std::uint8_t v[8] = {50, 30, 20, 10, 5, 6, 0xE8, 0x07};
        std::memcpy(out, v, 8);
    }
    std::string GetFileComment(int line) const override { return line == 0 ? "scripted" : ""; }
    int GetUsPerTime() const override { return m_UsPerTime; }
    int GetTimePerAdc() const override { return 1; }
    int MaxChannels() const override { return int(m_Chans.size()); }
    int ChanKind(int chan) const override { return m_Chans.at(std::size_t(chan)).m_Kind; }
    std::int32_t MaxTime() const override { return m_MaxTime; }
    std::int32_t ChanMaxTime(int chan) const override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        if (c.m_Runs.empty())
            return -1;
        const cRun& r = c.m_Runs.back();
        return r.m_Start + std::int32_t(r.m_Samples.size() - 1) * c.m_Divide;
    }
    std::int32_t ChanDivide(int chan) const override { return m_Chans.at(std::size_t(chan)).m_Divide; }
    double GetTimeBase() const override { return 1e-6; }
    void GetIdealLimits(int chan, float& rate, float& low, float& high) const override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        rate = 1e6f / float(c.m_Divide);
        low = c.m_Low;
        high = c.m_High;
    }
    void GetAdcInfo(int chan, float& scale, float& offset, std::string& units) const override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        scale = c.m_Scale;
        offset = c.m_Offset;
        units = "V";
    }
    std::string GetChanTitle(int chan) const override { return m_Chans.at(std::size_t(chan)).m_Title; }
    std::string GetChanComment(int chan) const override { return m_Chans.at(std::size_t(chan)).m_Comment; }

    int GetAdcData(int chan, std::int16_t* buffer, int max, std::int32_t start, std::int32_t end,
                   std::int32_t* first) override
    {
        m_Reads.push_back({chan, start, end});
        const cChan& c = m_Chans.at(std::size_t(chan));
        int count = 0;
        std::int64_t next = 0;
        for (const cRun& r : c.m_Runs) {
            const std::int64_t n = std::int64_t(r.m_Samples.size());
            const std::int64_t lastTick = r.m_Start + (n - 1) * c.m_Divide;
            if (lastTick < start)
                continue;
            if (count > 0 && r.m_Start != next)
                break;
            std::int64_t i = count > 0 || r.m_Start >= start ? 0 : (start - r.m_Start + c.m_Divide - 1) / c.m_Divide;
            if (r.m_Start + i * c.m_Divide > end)
                break;
            if (count == 0)
                *first = std::int32_t(r.m_Start + i * c.m_Divide);
            for (; i < n && count < max && r.m_Start + i * c.m_Divide <= end; ++i)
                buffer[count++] = r.m_Samples[std::size_t(i)];
            next = r.m_Start + i * c.m_Divide;
            if (i < n)
                break;
        }
        return count;
    }
    int GetEventData(int chan, std::int32_t* buffer, int max, std::int32_t start, std::int32_t end,
                     bool* levelHigh) override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        const auto from = std::lower_bound(c.m_Ticks.begin(), c.m_Ticks.end(), start);
        if (levelHigh)
            *levelHigh = c.m_InitHigh != (((from - c.m_Ticks.begin()) & 1) != 0);
        int n = 0;
        for (auto it = from; it != c.m_Ticks.end() && *it <= end && n < max; ++it)
            buffer[n++] = *it;
        return n;
    }
    int GetMarkData(int chan, cSonMarker* buffer, int max, std::int32_t start, std::int32_t end) override
    {
        int n = 0;
        for (const cSonMarker& m : m_Chans.at(std::size_t(chan)).m_Marks)
            if (m.m_Time >= start && m.m_Time <= end && n < max)
                buffer[n++] = m;
        return n;
    }
    void GetExtMarkInfo(int chan, int& points, int& preTrig) const override
    {
        points = m_Chans.at(std::size_t(chan)).m_Points;
        preTrig = m_Chans.at(std::size_t(chan)).m_PreTrig;
    }
    int ItemSize(int chan) const override { return m_Chans.at(std::size_t(chan)).m_Kind == kSonTextMark ? 8 + 32 : 8; }
    int GetExtMarkData(int chan, std::uint8_t* buffer, int max, std::int32_t start, std::int32_t end) override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        int n = 0;
        for (std::size_t i = 0; i < c.m_Marks.size(); ++i) {
            const cSonMarker& m = c.m_Marks[i];
            if (m.m_Time < start || m.m_Time > end || n >= max)
                continue;
            std::uint8_t* r = buffer + std::size_t(n++) * 40;
            std::memset(r, 0, 40);
            std::memcpy(r, &m.m_Time, 4);
            std::memcpy(r + 4, m.m_Codes, 4);
            if (i < c.m_Texts.size())
                std::memcpy(r + 8, c.m_Texts[i].data(), std::min<std::size_t>(31, c.m_Texts[i].size()));
        }
        return n;
    }
};
