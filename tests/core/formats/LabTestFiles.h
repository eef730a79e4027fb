#pragma once
// Writers of small recordings in the laboratory formats, built from the fields their readers use: the
// oscilloscope's .bfr with its .fun header, Wintrontech .vet, the board recordings .dtb and .dtx, and
// the ECR .prm with .dat and .dis. Each returns the bytes; the tests write them where they need.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FormatTestUtil.h"
#include "doc/EventChan.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GdiTypes.h"

namespace labfiles {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// ---- Oscilloscope: .fun header (2,803 bytes) and .bfr blocks ----
struct cScope {
    std::uint16_t mask = 0x0005;         // channels 1 and 3
    int enabledCount = 2;
    std::uint8_t factors[16] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    std::uint16_t tick = 50;
    Bytes Fun() const
    {
        Bytes h(2803, 0);
        h[17] = std::uint8_t(mask & 0xFF);
        h[18] = std::uint8_t(mask >> 8);
        for (int c = 0; c < 16; ++c) h[std::size_t(36 + c)] = factors[c];
        Put16(h, 1073, tick);
        h[1086] = std::uint8_t(enabledCount);
        return h;
    }
    // Sample i of the k-th enabled block: k x 1000 + i (wrapping in 16 bits).
    static std::int16_t Value(int k, int i) { return std::int16_t(k * 1000 + i); }
    Bytes Bfr(int samples, int blocks) const
    {
        CLeBytes b;
        for (int k = 0; k < blocks; ++k)
            for (int i = 0; i < samples; ++i) b.put(Value(k, i));
        return b.b;
    }
};

// ---- Wintrontech .vet ----
inline void PutText(Bytes& b, std::size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

inline Bytes Vet(int channels, const std::string& rate, const std::vector<std::string>& fullScales,
                 const std::vector<std::string>& labels, const std::string& comment, const std::vector<std::int16_t>& frames,
                 const char* order = "little-endian ", const char* range = "32767   ")
{
    Bytes b(5120, ' ');
    PutText(b, 8, std::to_string(channels));
    PutText(b, 12, rate);
    PutText(b, 20, order);
    PutText(b, 34, range);
    for (std::size_t k = 0; k < fullScales.size(); ++k) PutText(b, 42 + 8 * k, fullScales[k]);
    for (std::size_t k = 0; k < labels.size(); ++k) PutText(b, 1194 + 80 * k, labels[k]);
    PutText(b, 2474, comment);
    CLeBytes d;
    for (std::int16_t v : frames) d.put(v);
    b.insert(b.end(), d.b.begin(), d.b.end());
    return b;
}

// ---- Board recording .dtb ----
inline Bytes Dtb(const char* signature, double interval, int traces, const std::vector<float>& gains, std::int32_t samples,
                 const std::vector<std::int16_t>& frames)
{
    CLeBytes b;
    if (signature) {
        std::string s(signature);
        s.resize(19, '\0');
        b.text(s);
    }
    b.put(interval).put<std::uint16_t>(std::uint16_t(traces));
    for (int t = 0; t < 128; ++t) b.put(t < int(gains.size()) ? gains[std::size_t(t)] : 1.0f);
    b.put(samples);
    for (std::int16_t v : frames) b.put(v);
    return b.b;
}

// ---- ECR .prm (1,024 bytes), .dat and .dis ----
struct cEcr {
    std::string comment = "ECR test recording";
    std::uint16_t rate = 100;
    std::int8_t unit = 1;
    std::uint16_t channels = 3;
    std::uint16_t bufferCode = 4;
    std::int8_t mode = 2;
    std::vector<std::pair<std::string, std::uint16_t>> markers;   // label, position in buffers
    Bytes Prm() const
    {
        Bytes b(1024, 0);
        PutText(b, 0, comment);
        Put16(b, 368, rate);
        b[370] = std::uint8_t(unit);
        Put16(b, 549, channels);
        Put16(b, 577, bufferCode);
        b[579] = std::uint8_t(mode);
        for (int k = 0; k < 16; ++k) Put16(b, std::size_t(957 + 2 * k), 0xFFFF);
        for (std::size_t k = 0; k < markers.size(); ++k) {
            PutText(b, 701 + 16 * k, markers[k].first);
            Put16(b, 957 + 2 * k, markers[k].second);
        }
        return b;
    }
    static Bytes Dis(const std::vector<std::string>& names)
    {
        Bytes b(164 + 160, 0);
        for (std::size_t k = 0; k < names.size(); ++k) PutText(b, 164 + 10 * k, names[k]);
        return b;
    }
};

// ---- .dtx: the recording document's archive ----
struct cDtx {
    std::uint16_t version = 48;
    std::int32_t dataKind = 0;
    std::int64_t time = 1700000000;
    float rangeMax = 10.0f, rangeMin = -10.0f;
    std::int32_t coding = 0;
    std::uint32_t resolution = 12;
    std::int32_t traces = 2;
    double interval = 0.1;
    double boardGains[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t samples = 0;
    std::vector<std::uint8_t> data;     // the sample bytes as stored
    std::string comment = "dtx comment";
    std::vector<int> episodeStarts;     // events of channel a
    float gains[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    // Writes the file at path through the program's archive (strings and event channel as it stores them).
    void Write(const std::string& path) const
    {
        CFile f;
        if (!f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) throw std::runtime_error("open");
        CArchive ar(f, CArchive::store);
        ar << version << dataKind << time << rangeMax << rangeMin << coding << resolution << 1000.0 << traces << interval;
        for (double g : boardGains) ar << g;
        ar << samples;
        ar.Write(data.data(), data.size());
        ar << comment;
        CEventChan chan;
        for (int s : episodeStarts) chan.AddEvent(std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, COLORREF(0)));
        chan.Store(ar, version);
        ar << 0.0 << 1000.0;
        for (int t = 0; t < 16; ++t)
            ar << std::int32_t(1) << 500.0 << -500.0 << std::int32_t(t) << ("label " + std::to_string(t))
               << ("mV") << std::uint32_t(0x0000FF) << std::int32_t(1) << gains[t];
        ar << std::int32_t(0) << false;                       // no markers, unlocked
        for (int t = 0; t < 128; ++t) ar << std::int32_t(0);  // no annotations
        ar << false;
        ar << std::string("end");
        ar.Close();
        f.Close();
    }
};

} // namespace labfiles
