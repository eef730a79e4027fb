#include "formats/DtxDoc.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

bool CDtxDoc::CheckDtxVersion(int version)
{
    if (version > kCurrentFileVersion) {
        MessageBoxF(MB_ICONWARNING, "Problem: file version read as %d, which is not on recognised list.", version);
        return false;
    }
    if (version < kOldestVersion) {
        Host().MessageBox("You are attempting to read a deprecated version of the dtx file format. Please contact the "
                          "author for help if you need to access this file.");
        return false;
    }
    return true;
}

bool CDtxDoc::ReadFile(CArchive& ar)
{
    const int version = ar.Get<std::uint16_t>();
    if (!CheckDtxVersion(version)) return false;
    SetFileVersion(std::uint16_t(version));
    ar.SetLoadVersion(version);

    m_DataKind = ar.Get<std::int32_t>();
    m_RecordingTime = ar.Get<std::int64_t>();
    m_RangeMax = ar.Get<float>();
    m_RangeMin = ar.Get<float>();
    m_SampleCoding = ar.Get<std::int32_t>();
    m_Resolution = ar.Get<std::uint32_t>();
    SetDisplayEndTime(ar.Get<double>());
    const int traces = ar.Get<std::int32_t>();
    const double interval = ar.Get<double>();
    for (double& g : m_BoardGains) g = ar.Get<double>();
    const std::int32_t samples = ar.Get<std::int32_t>();

    // What the samples' layout needs before anything is read from them.
    if (traces < 1 || traces > kSlots) {
        MessageBoxF(MB_ICONERROR, "The .dtx file gives %d traces (1 to %d are possible); it cannot be read.", traces,
                    kSlots);
        return false;
    }
    const bool frames16 = m_DataKind == 0 && (m_SampleCoding == 0 || m_SampleCoding == 1);
    const bool floats = m_DataKind >= 1 && m_DataKind <= 3 && m_SampleCoding == 2;
    if (!frames16 && !floats) {
        MessageBoxF(MB_ICONERROR,
                    "The .dtx file stores its samples in a way this program cannot read (data kind %d, sample coding "
                    "%d).",
                    m_DataKind, m_SampleCoding);
        return false;
    }
    if (!(interval > 0.0) || !std::isfinite(interval) || samples < 0) {
        MessageBoxF(MB_ICONERROR, "The .dtx file gives %d samples at an interval of %g ms; it cannot be read.", samples,
                    interval);
        return false;
    }
    if (frames16) {
        if (m_Resolution < 1 || m_Resolution > 16 || !std::isfinite(m_RangeMax) || !std::isfinite(m_RangeMin)) {
            MessageBoxF(MB_ICONERROR,
                        "The .dtx file gives a converter of %u bits over %g to %g V; its samples cannot be read.",
                        m_Resolution, double(m_RangeMin), double(m_RangeMax));
            return false;
        }
        for (int k = 0; k < traces; ++k)
            if (!(m_BoardGains[std::size_t(k)] != 0.0) || !std::isfinite(m_BoardGains[std::size_t(k)])) {
                MessageBoxF(MB_ICONERROR, "The .dtx file gives trace %d a board gain of %g; it cannot be read.", k + 1,
                            m_BoardGains[std::size_t(k)]);
                return false;
            }
    }
    m_Span = m_RangeMax - m_RangeMin;
    m_Centre = (m_RangeMax + m_RangeMin) / 2.0f;
    m_Levels = std::ldexp(1.0, int(std::min<std::uint32_t>(m_Resolution, 32u)));

    const int frameBytes = traces * (m_SampleCoding == 2 ? 4 : 2);
    SetNumTraces(traces);
    SetSampleInterval(interval);
    SetFrameSize(frameBytes);
    SetNumSamples(samples);
    m_DataOffset = ar.GetPosition();
    SetDataStartOffset(int(std::min<std::uint64_t>(m_DataOffset, 2147483647u)));
    ar.CheckAvailable(std::uint64_t(samples), std::uint64_t(frameBytes));
    ar.Skip(std::uint64_t(samples) * std::uint64_t(frameBytes));

    SetFileComment(ar.ReadString());
    GetEventChan(0)->Load(ar, version);
    SetDisplayStartTime(ar.Get<double>());
    SetDisplayEndTime(ar.Get<double>());
    for (int t = 0; t < kSlots; ++t) ReadTraceSettings(ar, t);
    // Floats are stored as they are shown: the experimental gains the file keeps are not divisors of
    // them (as in the native file). A gain set afterwards divides them as it divides every reader's.
    if (m_DataKind != 0)
        for (int t = 0; t < kSlots; ++t) SetTraceGain(t, 1.0);
    SerializeMarkers(ar);
    SerializeAnnotations(ar);
    (void)ar.ReadString();   // closing string
    SetEpisodic(GetNumEvents(0) > 0 ? 1 : 0);
    return true;
}

bool CDtxDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!OpenNamedDataFile(path, ".dtx", MB_ICONERROR)) return FailOpen();
    if (!ReadArchivePass([this](CArchive& ar) { return ReadFile(ar); })) return FailOpen();
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    StartCache();
    UpdateAllViews(0);
    SetModifiedFlag(false);
    return EndOpen();
}

std::unique_ptr<cFileDetails> CDtxDoc::MakeFileDetails()
{
    auto d = std::make_unique<cDtxDetails>();
    FillFileDetails(*d);
    d->m_Duration = double(GetNumTraces() > 0 ? GetNumSamples(0) : 0) * GetSampleInterval();
    d->m_BoardGains = m_BoardGains;
    d->m_NumGainsShown = GetNumTraces();
    d->m_Resolution = m_Resolution;
    d->m_RangeMax = m_RangeMax;
    d->m_RangeMin = m_RangeMin;
    const std::time_t when = std::time_t(m_RecordingTime);
    std::tm tm{};
    char text[64] = "";
    if (localtime_r(&when, &tm)) std::strftime(text, sizeof text, "%d %b, %Y %H:%M:%S", &tm);
    d->m_Created = text;
    return d;
}

void CDtxDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = GetNumTraces();
    if (m_DataKind == 0) {
        const std::size_t frameBytes = std::size_t(traces) * 2u;
        const std::uint8_t* frames = ReadBlockFrames(m_DataOffset, frameBytes, range);
        const std::uint32_t mask = std::uint32_t(m_Levels) - 1u;
        for (int t = 0; t < traces; ++t) {
            float* row = CacheRow(t);
            const std::uint8_t* p = frames + std::size_t(t) * 2u;
            const double gain = m_BoardGains[std::size_t(t)];
            for (int i = 0; i < range.count; ++i) {
                const std::uint16_t raw = GetU16LE(p + std::size_t(i) * frameBytes);
                double volts;
                if (m_SampleCoding == 1) {
                    double x = double(raw & mask);
                    if (x >= m_Levels / 2.0) x -= m_Levels;
                    volts = x * double(m_Span) / m_Levels + double(m_Centre);
                } else {
                    volts = double(raw) * double(m_Span) / m_Levels + double(m_RangeMin);
                }
                row[i] = float(volts / gain * 1000.0);
            }
        }
        EndCacheBlock();   // divides by the experimental gains
        return;
    }
    // Floats, one trace after another, as stored.
    for (int t = 0; t < traces; ++t) {
        const std::uint64_t traceStart = m_DataOffset + std::uint64_t(t) * std::uint64_t(GetNumSamples(0)) * 4u;
        const std::uint8_t* values = ReadBlockFrames(traceStart, 4u, range);
        float* row = CacheRow(t);
        for (int i = 0; i < range.count; ++i) row[i] = GetF32LE(values + std::size_t(i) * 4u);
    }
    EndCacheBlock();   // divides by the experimental gains
}
