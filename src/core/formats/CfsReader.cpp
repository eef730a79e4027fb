#include "formats/CfsReader.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "doc/EventChans.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

void CCfsReader::Check()
{
    int handle = 0, function = 0, code = 0;
    if (m_Source.FileError(handle, function, code))
        throw CCfsError(CfsErrorReport(handle, function, code), function, code);
}

bool CCfsReader::Inform()
{
    int handle = 0, function = 0, code = 0;
    if (!m_Source.FileError(handle, function, code))
        return true;
    Host().MessageBox(CfsErrorReport(handle, function, code));
    return false;
}

void CCfsReader::Open()
{
    m_Source.GetFileInfo(m_Channels, m_FileVars, m_DSVars, m_Sections);
    Check();
    m_Traces.clear();
    m_ChanIsTrace.assign(std::size_t(std::max(0, m_Channels)), 0);
    for (int c = 0; c < m_Channels; ++c) {
        std::string name, yUnits, xUnits;
        int type = 0, kind = 0, spacing = 0, other = 0;
        m_Source.GetFileChan(c, name, yUnits, xUnits, type, kind, spacing, other);
        Check();
        if (kind != kCfsEqualSpaced || int(m_Traces.size()) == kMaxTraces)
            continue;
        if (type != kCfsInt2 && type != kCfsRl4 && type != kCfsRl8)
            throw CCfsError("Can only handle INT2, RL4 or RL8 type data");
        cTrace tr;
        tr.m_FileChan = c;
        tr.m_Type = type;
        tr.m_Label = skm::Latin1ToUtf8(name);
        tr.m_Name = skm::Latin1ToUtf8(yUnits);
        tr.m_XUnits = skm::Latin1ToUtf8(xUnits);
        int start = 0;
        float xOffset = 0.0f;
        m_Source.GetDSChan(c, 1, start, tr.m_Points, tr.m_YScale, tr.m_YOffset, tr.m_XScale, xOffset);
        Check();
        tr.m_DisplayMax = double(tr.m_YScale * 32767.0f + tr.m_YOffset);
        tr.m_DisplayMin = double(tr.m_YScale * -32768.0f + tr.m_YOffset);
        m_ChanIsTrace[std::size_t(c)] = 1;
        m_Traces.push_back(tr);
    }

    int start = 0, points = 0;
    float yScale = 0, yOffset = 0, xScale = 0, xOffset = 0;
    for (int s = 2; s <= m_Sections; ++s)
        for (const cTrace& tr : m_Traces) {
            m_Source.GetDSChan(tr.m_FileChan, s, start, points, yScale, yOffset, xScale, xOffset);
            Check();
            if (!numerics::IsNearlyEqualFloat(xScale, tr.m_XScale, 1.0e-7f))
                throw CCfsError("Can't handle different timebases in different sections.");
        }
    for (const cTrace& tr : m_Traces)
        if (!numerics::IsNearlyEqualFloat(tr.m_XScale, m_Traces[0].m_XScale, 1.0e-7f))
            throw CCfsError("This version of Skelmora can only handle CFS files in which all channels are recorded "
                            "with the same sample interval. Contact the author if this is a problem.");
    m_SampleInterval = 1.0;
    for (std::size_t t = 0; t < m_Traces.size(); ++t) {
        const double ms = double(m_Traces[t].m_XScale * 1000.0f);
        m_SampleInterval = t == 0 ? ms : std::min(m_SampleInterval, ms);
    }

    m_SectionLengths.assign(std::size_t(std::max(0, m_Sections)), 0);
    m_SectionStarts.assign(m_SectionLengths.size(), 0);
    m_Total = 0;
    for (int s = 1; s <= m_Sections; ++s) {
        int shortest = std::numeric_limits<int>::max();
        for (const cTrace& tr : m_Traces) {
            m_Source.GetDSChan(tr.m_FileChan, s, start, points, yScale, yOffset, xScale, xOffset);
            Check();
            shortest = std::min(shortest, std::max(0, points));
        }
        const int length = m_Traces.empty() ? 0 : shortest;
        m_SectionLengths[std::size_t(s) - 1] = length;
        m_SectionStarts[std::size_t(s) - 1] = m_Total;
        m_Total += length;
    }
}

void CCfsReader::CheckSectionVariables()
{
    if (m_Sections <= 1)
        return;
    struct {
        int var;
        const char* description;
        const char* units;
        int type;
        const char* warning;
    } expected[] = {
        {3, "Start", "s", kCfsRl8,
         "Warning: problem reading frame start times. CED reports %s in units of %s, with CFS data type %d. Please "
         "inform author."},
        {4, "Comment", "", kCfsLstr,
         "Warning: problem reading frame comment. CED reports %s in units of %s, with CFS data type %d. Please inform "
         "author."},
    };
    for (const auto& e : expected) {
        int size = 0, type = -1;
        std::string units, description;
        m_Source.GetVarDesc(e.var, kCfsDSVar, size, type, units, description);
        Inform();
        if (description != e.description || units != e.units || type != e.type)
            Host().MessageBox(StrFormat(e.warning, description.c_str(), units.c_str(), type), MB_ICONWARNING);
    }
}

void CCfsReader::MakeSectionEvents(CEventChanSet& chans)
{
    chans.SetEventChanName(0, "Sweep trigger point.");
    chans.GetEventChan(0).SetDescription("trigger");
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int s = 1; s <= m_Sections; ++s) {
        double startTime = 0.0;
        std::string comment;
        if (m_DSVars >= 4) {
            cCfsValue v;
            m_Source.GetVarVal(3, kCfsDSVar, s, v);
            startTime = v.m_Number;
            m_Source.GetVarVal(4, kCfsDSVar, s, v);
            comment = skm::Latin1ToUtf8(v.m_Text);
            Inform();
        }
        const std::int64_t p = m_SectionStarts[std::size_t(s) - 1];
        if (p > std::numeric_limits<int>::max() - 2)
            break;
        const float value = float(startTime * 1000.0);
        auto ev = std::make_unique<CEventSK>(int(p), int(p) + 2, value, 1, COLORREF(0));
        std::string label = StrFormat("%.f", double(value));
        if (!comment.empty())
            label += StrFormat(": %s", comment.c_str());
        ev->SetLabel(label);
        events.push_back(std::move(ev));
    }
    chans.GetEventChan(0).AddEvents(std::move(events));
}

std::string CCfsReader::ReadComment()
{
    std::string time, date, comment;
    m_Source.GetGenInfo(time, date, comment);
    Inform();
    return skm::Latin1ToUtf8(comment);
}

std::string CCfsReader::GetCreationText()
{
    std::string time, date, comment;
    m_Source.GetGenInfo(time, date, comment);
    Inform();
    int handle = 0, function = 0, code = 0;
    if (m_Source.FileError(handle, function, code))
        Host().MessageBox(StrFormat("Error %d %d %d", handle, function, code));
    return StrFormat("Created on %s at %s\r\n", date.substr(0, 8).c_str(), time.substr(0, 8).c_str());
}

int CCfsReader::ReadChannelSection(int chan, int section, int first, std::vector<float>& out)
{
    const int n = int(out.size());
    int type = kCfsInt2;
    for (const cTrace& tr : m_Traces)
        if (tr.m_FileChan == chan)
            type = tr.m_Type;
    int delivered = 0;
    switch (type) {
    case kCfsInt2: {
        std::vector<std::int16_t> raw(static_cast<std::size_t>(n));
        delivered = m_Source.GetChanData(chan, section, first, n, raw.data(), 2 * n);
        for (int i = 0; i < n; ++i)
            out[std::size_t(i)] = float(raw[std::size_t(i)]);
        break;
    }
    case kCfsRl4:
        // In pieces of at most 32,768 bytes: 8,192 points, then all that remain.
        if (n <= 8192) {
            delivered = m_Source.GetChanData(chan, section, first, n, out.data(), 4 * n);
        } else {
            delivered = m_Source.GetChanData(chan, section, first, 8192, out.data(), 4 * 8192);
            delivered += m_Source.GetChanData(chan, section, first + 8192, n - 8192, out.data() + 8192, 4 * (n - 8192));
        }
        break;
    case kCfsRl8: {
        // Pieces of 4,096 points from the first, the last piece (at most the fourth) taking the rest.
        std::vector<double> raw(static_cast<std::size_t>(n));
        int done = 0;
        for (int piece = 0; done < n; ++piece) {
            const int count = (piece == 3 || n - done <= 4096) ? n - done : 4096;
            delivered += m_Source.GetChanData(chan, section, first + done, count, raw.data() + done, 8 * count);
            done += count;
        }
        for (int i = 0; i < n; ++i)
            out[std::size_t(i)] = float(raw[std::size_t(i)]);
        break;
    }
    default:
        break;
    }
    int handle = 0, function = 0, code = 0;
    if (m_Source.FileError(handle, function, code) && m_BlockReadError.empty()) {
        m_BlockReadError = StrFormat("Error %d %d %d", handle, function, code);
        // A read the system failed: its reason on a line of its own.
        if (code == kCfsErrRead && !m_Source.GetReadFailure().empty())
            m_BlockReadError += "\n" + m_Source.GetReadFailure();
    }
    return delivered;
}

void CCfsReader::FillSection(int section, int first, int count, int column, float* const* rows)
{
    if (m_Piece.size() != std::size_t(count))
        m_Piece.assign(std::size_t(count), 0.0f);
    for (std::size_t k = 0; k < m_Traces.size(); ++k) {
        const cTrace& tr = m_Traces[k];
        std::fill(m_Piece.begin(), m_Piece.end(), 0.0f);
        ReadChannelSection(tr.m_FileChan, section, first, m_Piece);
        float* row = rows[k] + column;
        for (int i = 0; i < count; ++i)
            row[i] = tr.m_YScale * m_Piece[std::size_t(i)] + tr.m_YOffset;
    }
}

int CCfsReader::FillBlock(std::int64_t position, float* const* rows)
{
    m_BlockReadError.clear();
    if (position < 0 || position >= m_Total) return 0;
    // The section that holds the position: the last one starting at or before it with points.
    int s = int(std::upper_bound(m_SectionStarts.begin(), m_SectionStarts.end(), position) - m_SectionStarts.begin());
    while (s > 0 && m_SectionLengths[std::size_t(s) - 1] == 0)
        --s;
    const int q = int(position - m_SectionStarts[std::size_t(s) - 1]);
    const int n = std::min(kBlockSize, m_SectionLengths[std::size_t(s) - 1] - q);
    if (n <= 0)
        return 0;
    FillSection(s, q, n, 0, rows);
    int filled = n;
    for (int next = s + 1; next <= m_Sections && filled < kBlockSize; ++next) {
        const int length = m_SectionLengths[std::size_t(next) - 1];
        const int take = std::min(length, kBlockSize - filled);
        if (take > 0)
            FillSection(next, 0, take, filled, rows);
        filled += take;
    }
    return filled;
}
