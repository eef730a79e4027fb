#include "formats/ScopeDoc.h"

#include <algorithm>
#include <bit>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

bool CScopeDoc::ReadFiles(const std::string& path)
{
    if (!ContainsNoCase(path, ".bfr")) {
        Host().MessageBox("You must select a .bfr file", MB_ICONSTOP);
        return false;
    }
    CFile fun;
    if (!fun.Open(FindCompanionFile(path, ".fun"), CFile::modeRead | CFile::typeBinary)) {
        Host().MessageBox("Couldn't open FUN file");
        return false;
    }
    std::size_t got = 0;
    // A read the system fails ends the open with its reason (the base open shows it).
    while (got < m_Header.size()) {
        const std::size_t r = fun.Read(m_Header.data() + got, m_Header.size() - got);
        if (r == 0) break;
        got += r;
    }
    fun.Close();
    if (got < m_Header.size()) {
        Host().MessageBox("Couldn't read 2803 bytes from FUN file");
        return false;
    }

    const int tick = GetU16LE(&m_Header[kTick]);
    const int declared = m_Header[kEnabledCount];
    const unsigned mask = unsigned(m_Header[kMaskLow]) | (unsigned(m_Header[kMaskHigh]) << 8);
    const int enabled = std::popcount(mask);
    // The count the header states must agree with its channel mask, or the blocks cannot be placed.
    if (declared != enabled || enabled == 0) {
        MessageBoxF(MB_ICONSTOP,
                    "The FUN file names %d enabled channels but its channel mask enables %d; this recording cannot be "
                    "read.",
                    declared, enabled);
        return false;
    }
    if (tick == 0) {
        Host().MessageBox("The FUN file gives a sample tick of 0 microseconds; this recording cannot be read.",
                          MB_ICONSTOP);
        return false;
    }
    int common = -1;
    for (int c = 0; c < kNumChannels; ++c) {
        m_Enabled[std::size_t(c)] = std::int16_t((mask >> c) & 1u);
        m_ChannelSamples[std::size_t(c)] = 0;
        if (!m_Enabled[std::size_t(c)]) continue;
        const int factor = m_Header[std::size_t(kBufferFactors + c)];
        if (factor < 2 || factor > 17) {
            MessageBoxF(MB_ICONSTOP,
                        "The FUN file gives channel %d a buffer factor of %d (2 to 17 are possible); this recording "
                        "cannot be read.",
                        c + 1, factor);
            return false;
        }
        const int count = 1 << (factor - 2);
        m_ChannelSamples[std::size_t(c)] = std::uint16_t(count);
        if (common >= 0 && count != common) {
            Host().MessageBox("Different lengths for different channels: can't handle");
            return false;
        }
        common = count;
    }

    // Every enabled channel's block must be in the data file.
    if (!OpenDataFile(path)) {
        MessageBoxF(MB_ICONSTOP, "Couldn't open file %s", path.c_str());
        return false;
    }
    std::uint64_t length = 0;
    try {
        length = GetDataFile().GetLength();
    } catch (const CFileException&) {
    }
    const std::uint64_t need = std::uint64_t(enabled) * std::uint64_t(common) * 2u;
    if (length < need) {
        MessageBoxF(MB_ICONSTOP,
                    "The .bfr file holds %llu bytes, but %d channels of %d samples need %llu; this recording cannot "
                    "be read.",
                    static_cast<unsigned long long>(length), enabled, common, static_cast<unsigned long long>(need));
        return false;
    }
    m_Samples.assign(std::size_t(enabled), std::vector<std::int16_t>(std::size_t(common)));
    std::vector<std::uint8_t> block(std::size_t(common) * 2u);
    for (int k = 0; k < enabled; ++k) {
        if (ReadDataAt(std::uint64_t(k) * block.size(), block.data(), block.size()) != block.size()) return false;
        for (int i = 0; i < common; ++i) m_Samples[std::size_t(k)][std::size_t(i)] = GetI16LE(&block[std::size_t(2 * i)]);
    }
    GetDataFile().Close();   // everything is in memory

    SetNumTraces(enabled);
    SetSampleInterval(double(tick) / 1000.0);
    SetNumSamples(common);
    for (int t = 0; t < enabled; ++t) SetTraceFlag(t, 1);
    return true;
}

bool CScopeDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    m_Samples.clear();
    if (!ReadFiles(path)) {
        m_Samples.clear();
        return FailOpen();
    }
    const bool header = ReadHeaderIfWanted();
    (void)header;
    if (!RunDetailsUnlessQuiet()) {
        m_Samples.clear();
        return FailOpen();
    }
    ApplyTemplateIfWanted();
    StartCache();
    UpdateAllViews(0);
    SetModifiedFlag(false);
    return EndOpen();
}

void CScopeDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = std::min(GetNumTraces(), int(m_Samples.size()));
    for (int t = 0; t < traces; ++t) {
        const std::vector<std::int16_t>& s = m_Samples[std::size_t(t)];
        float* row = CacheRow(t);
        for (int i = 0; i < range.count; ++i) {
            const std::size_t at = std::size_t(range.start) + std::size_t(i);
            row[i] = at < s.size() ? float(double(s[at]) * 20.0 / 4.096) : 0.0f;
        }
    }
    EndCacheBlock();   // divides by the experimental gains
}
