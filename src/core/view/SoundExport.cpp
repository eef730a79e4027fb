#include "view/SoundExport.h"

#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/WholeFileReads.h"
#include "numerics/Rounding.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/WavFile.h"
#include "view/ExportProgress.h"

namespace {

constexpr std::uint8_t kSilence8 = 128;

// trunc((v - min) x 255 / (max - min)) within 0..255, silence for a flat range or a missing value.
std::uint8_t SoundLevel8(float v, float min, float max)
{
    if (!(max > min) || !std::isfinite(v)) return kSilence8;
    const double level = std::trunc((double(v) - min) * 255.0 / (double(max) - min));
    return std::uint8_t(std::clamp(level, 0.0, 255.0));
}

float ChannelValue(const std::vector<float>& values, int trace, int numTraces)
{
    return trace >= 0 && trace < numTraces ? values[std::size_t(trace)] : 0.0f;
}

// One WAV sample of v: 16-bit signed or 8-bit unsigned, scaled when normalising, clamped otherwise.
int WavSampleValue(float v, int bits, bool normalize, double scale)
{
    if (!std::isfinite(v)) v = 0.0f;
    if (normalize) {
        const double s = bits == 16 ? std::trunc(v * scale) : std::trunc(v * scale + 128.0);
        return int(std::clamp(s, bits == 16 ? -32768.0 : 0.0, bits == 16 ? 32767.0 : 255.0));
    }
    if (bits == 16) return int(std::trunc(std::clamp(double(v), -32768.0, 32767.0)));
    return int(std::trunc(std::clamp(double(v), -128.0, 127.0))) + 128;
}

} // namespace

int CMakeWavSettings::GetSampleRate(double intervalMs) const
{
    switch (m_Frequency) {
    case 0: return 11025;
    case 1: return 22050;
    case 2: return 44100;
    default: return std::max(1, numerics::RoundToInt(1000.0 / intervalMs));
    }
}

bool WriteViewWav(const std::string& path, CDataDoc& doc, const CMakeWavSettings& s, double start, double end,
                  IProgress* progress)
{
    const double dt = doc.GetSampleInterval();
    const int rate = s.GetSampleRate(dt);
    const int channels = s.GetNumChannels(), bits = s.GetBits();
    const int numTraces = doc.GetNumTraces();
    const int left = s.m_Ch1 - 1, right = s.m_Ch2 - 1;
    // A trace the recording lacks has no samples: nothing is written rather than a file of silence.
    for (int ch = 0; ch < channels; ++ch) {
        const int trace = ch == 0 ? s.m_Ch1 : s.m_Ch2;
        if (trace >= 1 && trace <= numTraces) continue;
        Host().MessageBox(StrFormat("Ch %d: the recording has no trace %d (it has %d trace%s).", ch + 1, trace,
                                    numTraces, numTraces == 1 ? "" : "s"),
                          MB_ICONEXCLAMATION);
        return false;
    }
    int first = 0, last = doc.GetNumSamples(0);
    if (s.m_VisibleOnly) {
        first = doc.TimeToSample(start);
        last = doc.TimeToSample(end);
    }
    const int n = std::max(0, last - first);
    std::vector<float> values(std::size_t(std::max(numTraces, 1)), 0.0f);
    std::unique_ptr<CWavWriter> wav;
    try {
        wav = std::make_unique<CWavWriter>(path, MakePcmFormat(channels, rate, bits));
    } catch (const CFileException&) {
        Host().MessageBox("Unable to open specified source file.", MB_OK | MB_ICONSTOP);
        return false;
    }

    // A read of samples that fails leaves no sound file (the writer's file is discarded).
    CWholeFileReads reads(doc);
    try {
        double scale = 0.0;
        if (s.m_Normalize) {
            float mx = -INFINITY, mn = INFINITY;
            doc.SetReadPosition(first);
            for (int i = 0; i < n; ++i) {
                doc.GetNextSampleAllTraces(values.data());
                for (int ch = 0; ch < channels; ++ch) {
                    const float v = ChannelValue(values, ch == 0 ? left : right, numTraces);
                    if (!std::isfinite(v)) continue;
                    mx = std::max(mx, v);
                    mn = std::min(mn, v);
                }
            }
            const double peak = n > 0 && std::isfinite(mx) ? std::max(double(mx), std::fabs(double(mn))) : 0.0;
            // A silent recording stays silent rather than dividing by a zero peak.
            scale = peak > 0.0 ? (bits == 16 ? 32765.0 : 126.0) / peak : 0.0;
        }

        const bool native = s.m_Frequency == 3;
        const long long outCount = native ? n : (long long)std::trunc(double(rate) * n * dt / 1000.0);
        CExportProgress poll(progress);
        poll.SetRange(outCount);
        double t = s.m_VisibleOnly ? start : 0.0;
        doc.SetReadPosition(first);
        for (long long k = 0; k < outCount; ++k) {
            doc.GetNextSampleAllTraces(values.data());
            for (int ch = 0; ch < channels; ++ch) {
                const int v =
                    WavSampleValue(ChannelValue(values, ch == 0 ? left : right, numTraces), bits, s.m_Normalize, scale);
                bits == 16 ? wav->WriteSample16(v) : wav->WriteSample8(v);
            }
            if (!native) {
                t += 1000.0 / rate;
                doc.SetReadPosition(doc.TimeToSample(t));   // nearest-sample resampling
            }
            if ((k & 4095) == 0 && !poll.Step(k)) return false;
        }
        reads.Check();
    } catch (const CSampleReadError& e) {
        Host().MessageBox(StrFormat("Couldn't write the sound file %s:\n%s", path.c_str(),
                                    ReasonNothingWritten(e.what(), path).c_str()),
                          MB_ICONSTOP);
        return false;
    }
    wav->Commit();
    return true;
}

std::vector<std::uint8_t> MakePlaybackBuffer(CDataDoc& doc, int trace, double start, double end)
{
    const int n = std::max(0, doc.TimeToSample(end - start));
    std::vector<float> v(static_cast<std::size_t>(n));
    doc.ReadSamples(trace, doc.TimeToSample(start), n, v.data());
    float mn = INFINITY, mx = -INFINITY;
    for (float x : v) {
        if (!std::isfinite(x)) continue;
        mn = std::min(mn, x);
        mx = std::max(mx, x);
    }
    std::vector<std::uint8_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = SoundLevel8(v[i], mn, mx);
    return out;
}

void FindTracesRange(CDataDoc& doc, const std::vector<int>& traces, float& min, float& max)
{
    const int numTraces = doc.GetNumTraces(), n = doc.GetNumSamples(0);
    float mn = INFINITY, mx = -INFINITY;
    std::vector<float> values(std::size_t(std::max(numTraces, 1)), 0.0f);
    doc.SetReadPosition(0);
    for (int i = 0; i < n; ++i) {
        doc.GetNextSampleAllTraces(values.data());
        for (int t : traces) {
            if (t < 0 || t >= numTraces) continue;
            const float v = values[std::size_t(t)];
            if (!std::isfinite(v)) continue;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
    }
    min = std::isfinite(mn) ? mn : 0.0f;
    max = std::isfinite(mx) ? mx : 0.0f;
}

void FillVideoAudio(CDataDoc& doc, int channels, int left, int right, float min, float max, double start, int count,
                    std::vector<std::uint8_t>& buffer)
{
    const int numTraces = doc.GetNumTraces();
    buffer.assign(std::size_t(std::max(0, count)) * std::size_t(channels), kSilence8);
    std::vector<float> values(std::size_t(std::max(numTraces, 1)), 0.0f);
    doc.SetReadPosition(doc.TimeToSample(start));
    for (int i = 0; i < count; ++i) {
        doc.GetNextSampleAllTraces(values.data());
        for (int ch = 0; ch < channels; ++ch) {
            const int t = ch == 0 ? left : right;
            const float v = t >= 0 && t < numTraces ? values[std::size_t(t)] : NAN;
            buffer[std::size_t(i * channels + ch)] = SoundLevel8(v, min, max);
        }
    }
}
