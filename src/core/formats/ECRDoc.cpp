#include "formats/ECRDoc.h"

#include <algorithm>

#include "app/Globals.h"
#include "doc/Marker.h"
#include "formats/FormatBytes.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

int CECRDoc::StoredChannels(int n)
{
    if (n == 3) return 4;
    if (n >= 5 && n <= 7) return 8;
    if (n >= 9 && n <= 15) return 16;
    return n;
}

int CECRDoc::BufferLength(int code)
{
    return code >= 0 && code <= 7 ? 65536 >> code : 256;
}

bool CECRDoc::ReadFiles(const std::string& path)
{
    if (!ContainsNoCase(path, ".prm")) {
        Host().MessageBox("You must select a .prm file", MB_ICONERROR);
        return false;
    }
    CFile prm;
    std::size_t got = 0;
    if (prm.Open(path, CFile::modeRead | CFile::typeBinary)) {
        // A read the system fails ends the open with its reason (the caller shows it).
        while (got < m_Params.size()) {
            const std::size_t r = prm.Read(m_Params.data() + got, m_Params.size() - got);
            if (r == 0) break;
            got += r;
        }
        prm.Close();
    }
    if (got < m_Params.size()) {
        MessageBoxF(MB_ICONERROR, "The parameter file %s is damaged: it holds fewer than %d bytes.", path.c_str(),
                    kParamBytes);
        return false;
    }
    const std::uint8_t* p = m_Params.data();
    const int n = GetU16LE(p + 549);
    if (n < 1 || n > kMaxChannels) {
        MessageBoxF(MB_ICONERROR, "The parameter file gives %d channels (1 to %d are possible); it cannot be read.", n,
                    kMaxChannels);
        return false;
    }
    m_RateValue = GetU16LE(p + 368);
    m_RateUnit = std::int8_t(p[370]);
    if (m_RateValue == 0) {
        Host().MessageBox("The parameter file gives a sample interval of 0; it cannot be read.", MB_ICONERROR);
        return false;
    }
    m_StoredChannels = StoredChannels(n);
    m_BufferLength = BufferLength(GetU16LE(p + 577));
    m_Mode = std::int8_t(p[579]);
    double interval = 0.0;
    if (m_RateUnit == 1) {
        interval = m_RateValue / 1000.0;
        m_IntervalUs = m_RateValue;
    } else if (m_RateUnit == 2) {
        interval = m_RateValue;
        m_IntervalUs = m_RateValue * 1000;
    } else {
        interval = m_RateValue * 1000.0;
        m_IntervalUs = int(std::min<std::int64_t>(std::int64_t(m_RateValue) * 1000000, 2147483647));
    }

    // Without its samples the recording cannot be shown: the open ends here.
    if (!OpenDataFile(FindCompanionFile(path, ".dat"))) {
        Host().MessageBox("Failed to open file.");
        return false;
    }
    try {
        m_SampleFileBytes = std::int64_t(std::min<std::uint64_t>(GetDataFile().GetLength(), 0x7FFFFFFFFFFFull));
    } catch (const CFileException&) {
        m_SampleFileBytes = 0;
    }
    SetNumTraces(n);
    SetSampleInterval(interval);
    SetFrameSize(2 * m_StoredChannels);
    SetDataStartOffset(0);
    SetNumSamples(std::min<std::int64_t>(m_SampleFileBytes / (2 * m_StoredChannels), kMaxSamplesPerTrace));
    // The recorder writes whole frames (whole buffers in burst mode): anything else was cut short.
    const std::string datPath = FindCompanionFile(path, ".dat");
    const std::int64_t frame = 2 * m_StoredChannels,
                       unit = m_Mode == 1 ? std::max<std::int64_t>(frame, m_BufferLength * 2) : frame;
    if (m_SampleFileBytes == 0)
        MessageBoxF(MB_ICONWARNING, "The sample file %s is empty: the recording holds no samples.", datPath.c_str());
    else if (m_SampleFileBytes % unit != 0)
        MessageBoxF(
            MB_ICONWARNING,
            "The sample file %s ends part way through a %s (%lld bytes, not a whole number of %lld): it was cut "
            "short. The %lld whole samples of each channel are read.",
            datPath.c_str(), m_Mode == 1 ? "burst" : "sample frame", static_cast<long long>(m_SampleFileBytes),
            static_cast<long long>(unit), static_cast<long long>(m_SampleFileBytes / frame));
    for (int t = 0; t < n; ++t) SetTraceFlag(t, 1);
    return true;
}

void CECRDoc::ReadExtras(const std::string& path)
{
    const std::uint8_t* p = m_Params.data();
    // Markers, in slot order.
    for (int k = 0; k < 16; ++k) {
        const int pos = GetU16LE(p + 957 + 2 * k);
        if (pos >= 0xFFFF) continue;
        const double ms = double(pos) * GetSampleInterval() * double(m_BufferLength) / double(m_StoredChannels);
        const std::string label = skm::Latin1ToUtf8(GetZeroEndedString(p + 701 + 16 * k, 16));
        Marks().AddMarker(std::make_unique<CMarker>(ms, label));
    }
    // Channel names, when the name file is there.
    CFile dis;
    if (dis.Open(FindCompanionFile(path, ".dis"), CFile::modeRead | CFile::typeBinary)) {
        std::uint8_t names[160] = {};
        std::size_t got = 0;
        // A read the system fails ends the open with its reason: the names would be lost otherwise.
        dis.Seek(164, CFile::begin);
        while (got < sizeof names) {
            const std::size_t r = dis.Read(names + got, sizeof names - got);
            if (r == 0) break;
            got += r;
        }
        dis.Close();
        for (int t = 0; t < GetNumTraces() && std::size_t(10 * (t + 1)) <= got; ++t)
            SetTraceInfo(t, skm::Latin1ToUtf8(GetZeroEndedString(names + 10 * t, 10)));
        const int named = int(got / 10);
        if (named < GetNumTraces())
            MessageBoxF(MB_ICONWARNING,
                        "The channel name file %s is cut short: it names %d of the %d channels; the others keep no "
                        "name.",
                        FindCompanionFile(path, ".dis").c_str(), named, GetNumTraces());
    }
    // Bursts: one locked event at the start of each whole acquisition buffer.
    if (m_Mode == 1) {
        const int perBurst = m_BufferLength / m_StoredChannels;
        if (perBurst > 0) {
            std::vector<std::unique_ptr<CEventSK>> events;
            const int bursts = GetNumSamples(0) / perBurst;
            for (int b = 0; b < bursts; ++b)
                events.push_back(std::make_unique<CEventSK>(b * perBurst, b * perBurst + 1, 0.0f, 0, COLORREF(0)));
            GetEventChan(0)->AddEvents(std::move(events));
        }
        SetEventChanName(0, "ECR burst trigger point.");
        SetEpisodic(1);   // locks channel a
    }
}

bool CECRDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!ReadFiles(path)) return FailOpen();
    const bool header = ReadHeaderIfWanted();
    // The comment comes from the parameter file whether or not a side-car header was read.
    SetFileComment(skm::Latin1ToUtf8(GetZeroEndedString(m_Params.data(), 80)));
    if (!header) ReadExtras(path);
    ApplyTemplateIfWanted();
    StartCache();
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    UpdateAllViews(0);
    SetModifiedFlag(false);
    return EndOpen();
}

std::unique_ptr<cFileDetails> CECRDoc::MakeFileDetails()
{
    auto d = std::make_unique<cECRInfo>();
    FillFileDetails(*d);
    d->m_BufferSize = m_BufferLength;
    d->m_Mode = m_Mode == 0 ? "Scope" : m_Mode == 1 ? "mode = Triggered" : "mode = Continuous";
    return d;
}

void CECRDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = std::min(GetNumTraces(), m_StoredChannels);
    const std::size_t frameBytes = std::size_t(m_StoredChannels) * 2u;
    const std::uint8_t* frames = ReadBlockFrames(0, frameBytes, range);
    for (int t = 0; t < traces; ++t) {
        float* row = CacheRow(t);
        const std::uint8_t* p = frames + std::size_t(t) * 2u;
        for (int i = 0; i < range.count; ++i)
            row[i] = float((double(GetU16LE(p + std::size_t(i) * frameBytes)) * 20.0 / 4096.0 - 10.0) * 1000.0);
    }
    EndCacheBlock();   // divides by the experimental gains
}
