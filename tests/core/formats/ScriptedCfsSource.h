#pragma once
// A CFS file held in memory, answering ICfsSource as the file reader does: channels with stored
// values per data section, section start times and comments, and a pending error to report. Reads
// are logged (points asked for by each GetChanData).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/CfsFile.h"
#include "formats/CfsSource.h"

class CScriptedCfs : public ICfsSource {
public:
    struct cChan {
        std::string m_Name = "ch", m_Units = "mV";
        int m_Type = kCfsInt2, m_Kind = kCfsEqualSpaced;
        std::vector<std::vector<double>> m_Sections;   // stored values per section
        std::vector<float> m_XScales;                  // per section (default 0.001)
        float m_YScale = 1.0f, m_YOffset = 0.0f;
    };
    std::vector<cChan> m_Chans;
    std::vector<double> m_Starts;            // section start times (s); section variables when set
    std::vector<std::string> m_Comments;
    std::vector<int> m_Calls;                // points asked for by each GetChanData
    int m_ErrorFunction = 0, m_ErrorCode = 0;

    int Sections() const { return m_Chans.empty() ? 0 : int(m_Chans[0].m_Sections.size()); }
    int GetHandle() const override { return 1; }
    void GetFileInfo(int& channels, int& fileVars, int& dsVars, int& dataSections) override
    {
        channels = int(m_Chans.size());
        fileVars = 0;
        dsVars = m_Starts.empty() ? 0 : 5;
        dataSections = Sections();
    }
    void GetFileChan(int chan, std::string& name, std::string& yUnits, std::string& xUnits, int& dataType,
                     int& dataKind, int& spacing, int& other) override
    {
        const cChan& c = m_Chans.at(std::size_t(chan));
        name = c.m_Name;
        yUnits = c.m_Units;
        xUnits = "s";
        dataType = c.m_Type;
        dataKind = c.m_Kind;
        spacing = 2;
        other = 0;
    }
    void GetDSChan(int chan, int section, int& startOffset, int& points, float& yScale, float& yOffset,
                   float& xScale, float& xOffset) override
    {
        if (section < 1 || section > Sections()) {
            m_ErrorFunction = 11;
            m_ErrorCode = -24;
            return;
        }
        const cChan& c = m_Chans.at(std::size_t(chan));
        startOffset = 0;
        points = int(c.m_Sections[std::size_t(section) - 1].size());
        yScale = c.m_YScale;
        yOffset = c.m_YOffset;
        xScale = std::size_t(section) <= c.m_XScales.size() ? c.m_XScales[std::size_t(section) - 1] : 0.001f;
        xOffset = 0.0f;
    }
    void GetVarDesc(int var, int kind, int& size, int& type, std::string& units, std::string& description) override
    {
        size = 8;
        type = var == 3 ? kCfsRl8 : kCfsLstr;
        units = var == 3 ? "s" : "";
        description = var == 3 ? "Start" : "Comment";
    }
    void GetVarVal(int var, int kind, int section, cCfsValue& value) override
    {
        value = cCfsValue();
        if (var == 3)
            value.m_Number = m_Starts.at(std::size_t(section) - 1);
        else if (std::size_t(section) <= m_Comments.size())
            value.m_Text = m_Comments[std::size_t(section) - 1];
    }
    void GetGenInfo(std::string& time, std::string& date, std::string& comment) override
    {
        time = "09:08:07xyz";
        date = "01/02/03xyz";
        comment = "scripted";
    }
    int GetChanData(int chan, int section, int first, int count, void* buffer, int bufferBytes) override
    {
        m_Calls.push_back(count);
        const cChan& c = m_Chans.at(std::size_t(chan));
        const std::vector<double>& v = c.m_Sections.at(std::size_t(section) - 1);
        const int n = std::max(0, std::min<int>(count, int(v.size()) - first));
        const int size = CCfsFile::TypeSize(c.m_Type);
        EXPECT_LE(n * size, bufferBytes);
        for (int i = 0; i < n; ++i) {
            const double x = v[std::size_t(first + i)];
            auto* out = static_cast<std::uint8_t*>(buffer) + std::size_t(i) * std::size_t(size);
            if (c.m_Type == kCfsInt2) {
                const std::int16_t s = std::int16_t(x);
                std::memcpy(out, &s, 2);
            } else if (c.m_Type == kCfsRl4) {
                const float f = float(x);
                std::memcpy(out, &f, 4);
            } else {
                std::memcpy(out, &x, 8);
            }
        }
        return n;
    }
    bool FileError(int& handle, int& function, int& code) override
    {
        handle = 1;
        function = m_ErrorFunction;
        code = m_ErrorCode;
        const bool pending = m_ErrorCode != 0;
        m_ErrorFunction = m_ErrorCode = 0;
        return pending;
    }

    cChan& AddChan(const std::vector<int>& lengths, int type = kCfsInt2)
    {
        m_Chans.emplace_back();
        cChan& c = m_Chans.back();
        c.m_Type = type;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            std::vector<double> v;
            for (int i = 0; i < lengths[s]; ++i)
                v.push_back(double(int(s) * 10000 + i));
            c.m_Sections.push_back(v);
        }
        return c;
    }
};
