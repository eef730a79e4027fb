#pragma once
// Small ABF 1.x and 2.x files built byte by byte for the reader's tests and benchmark, laid out as
// the published header descriptions give them (ABF 2: 512-byte information block locating protocol,
// ADC, strings, synch array, tag and data sections; ABF 1: a 6,144-byte header of fixed fields).
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace abftest {

struct Channel {
    int adc = 0;                   // physical ADC number
    std::string name = "IN 0";
    std::string units = "mV";
    float instrumentScale = 1.0f;  // V per unit
    float instrumentOffset = 0.0f;
    float programmableGain = 1.0f;
    float signalGain = 1.0f;
    float signalOffset = 0.0f;
    bool telegraph = false;
    float telegraphGain = 1.0f;
};

struct Recording {
    int mode = 3;                          // operation mode
    float intervalUs = 100.0f;             // per channel
    std::vector<Channel> channels{Channel{}};
    bool floatData = false;
    std::vector<std::int16_t> values;      // interleaved, all channels (integer data)
    std::vector<float> floats;             // interleaved (float data)
    std::int32_t samplesPerEpisode = 0;    // all channels together (fixed-length modes)
    std::uint32_t episodes = 0;
    float synchUnit = 0.0f;                // µs; 0: synch times in samples
    std::vector<std::pair<std::int32_t, std::int32_t>> synch;   // start, length (all channels)
    float episodeStartToStart = 0.0f;      // s
    std::vector<std::pair<std::int32_t, std::string>> tags;     // time, comment
    std::string comment;
    std::uint32_t date = 20230415;
    std::uint32_t timeMs = 3723000;
    float range = 10.0f;
    std::int32_t resolution = 32768;
};

class Bytes {
public:
    explicit Bytes(std::size_t n = 0) : b(n, 0) {}
    template <typename T> void Put(std::size_t at, T v)
    {
        if (at + sizeof(T) > b.size())
            b.resize(at + sizeof(T), 0);
        std::memcpy(b.data() + at, &v, sizeof(T));
    }
    void PutText(std::size_t at, const std::string& s, std::size_t width)
    {
        if (at + width > b.size())
            b.resize(at + width, 0);
        for (std::size_t i = 0; i < width; ++i)
            b[at + i] = i < s.size() ? std::uint8_t(s[i]) : std::uint8_t(' ');
    }
    void PutRaw(std::size_t at, const void* p, std::size_t n)
    {
        if (n == 0)
            return;
        if (at + n > b.size())
            b.resize(at + n, 0);
        std::memcpy(b.data() + at, p, n);
    }
    std::size_t PadToBlock()
    {
        b.resize((b.size() + 511) / 512 * 512, 0);
        return b.size() / 512;
    }
    std::vector<std::uint8_t> b;
};

inline std::size_t DataValues(const Recording& s) { return s.floatData ? s.floats.size() : s.values.size(); }

inline void PutData(Bytes& out, std::size_t at, const Recording& s)
{
    if (s.floatData)
        out.PutRaw(at, s.floats.data(), s.floats.size() * 4);
    else
        out.PutRaw(at, s.values.data(), s.values.size() * 2);
}

// ABF 2.x. dataValuesOverride: the data section's entry count when the caller appends the samples
// itself (the header then ends at the data section's first byte).
inline std::vector<std::uint8_t> BuildAbf2(const Recording& s, std::int64_t dataValuesOverride = -1)
{
    const bool appendLater = dataValuesOverride >= 0;
    const std::int64_t values = appendLater ? dataValuesOverride : std::int64_t(DataValues(s));
    Bytes f(512);
    f.PutRaw(0, "ABF2", 4);
    const std::uint8_t version[4] = {0, 0, 9, 2};
    f.PutRaw(4, version, 4);
    f.Put<std::uint32_t>(8, 512);
    f.Put<std::uint32_t>(12, s.episodes);
    f.Put<std::uint32_t>(16, s.date);
    f.Put<std::uint32_t>(20, s.timeMs);
    f.Put<std::int16_t>(30, s.floatData ? 1 : 0);
    auto section = [&](int index, std::uint32_t block, std::uint32_t bytes, std::int64_t entries) {
        f.Put<std::uint32_t>(76 + 16 * std::size_t(index), block);
        f.Put<std::uint32_t>(80 + 16 * std::size_t(index), bytes);
        f.Put<std::int64_t>(84 + 16 * std::size_t(index), entries);
    };

    // Strings: creator, then name and units of each channel, then the comment.
    std::vector<std::string> strings{"Clampex"};
    for (const auto& c : s.channels) {
        strings.push_back(c.name);
        strings.push_back(c.units);
    }
    strings.push_back(s.comment);
    const std::int32_t commentIndex = s.comment.empty() ? 0 : std::int32_t(strings.size());

    std::size_t block = f.PadToBlock();
    section(0, std::uint32_t(block), 512, 1);
    const std::size_t p = block * 512;
    f.Put<std::int16_t>(p + 0, std::int16_t(s.mode));
    f.Put<float>(p + 2, s.intervalUs);
    f.Put<float>(p + 14, s.synchUnit);
    f.Put<std::int32_t>(p + 22, s.samplesPerEpisode);
    f.Put<float>(p + 62, s.episodeStartToStart);
    f.Put<float>(p + 110, s.range);
    f.Put<std::int32_t>(p + 118, s.resolution);
    f.Put<std::int32_t>(p + 132, commentIndex);
    f.Put<std::uint8_t>(p + 511, 0);

    block = f.PadToBlock();
    section(1, std::uint32_t(block), 128, std::int64_t(s.channels.size()));
    for (std::size_t i = 0; i < s.channels.size(); ++i) {
        const auto& c = s.channels[i];
        const std::size_t a = block * 512 + 128 * i;
        f.Put<std::int16_t>(a + 0, std::int16_t(c.adc));
        f.Put<std::int16_t>(a + 2, c.telegraph ? 1 : 0);
        f.Put<float>(a + 6, c.telegraphGain);
        f.Put<std::int16_t>(a + 26, std::int16_t(i));
        f.Put<float>(a + 28, c.programmableGain);
        f.Put<float>(a + 40, c.instrumentScale);
        f.Put<float>(a + 44, c.instrumentOffset);
        f.Put<float>(a + 48, c.signalGain);
        f.Put<float>(a + 52, c.signalOffset);
        f.Put<std::int32_t>(a + 74, std::int32_t(2 + 2 * i));
        f.Put<std::int32_t>(a + 78, std::int32_t(3 + 2 * i));
        f.Put<std::uint8_t>(a + 127, 0);
    }

    block = f.PadToBlock();
    {
        Bytes text(44);
        text.PutRaw(0, "SSCH", 4);
        text.Put<std::uint32_t>(8, std::uint32_t(strings.size()));
        for (const auto& str : strings) {
            text.PutRaw(text.b.size(), str.data(), str.size());
            text.b.push_back(0);
        }
        section(9, std::uint32_t(block), std::uint32_t(text.b.size()), std::int64_t(strings.size()));
        f.PutRaw(block * 512, text.b.data(), text.b.size());
    }

    if (!s.synch.empty()) {
        block = f.PadToBlock();
        section(15, std::uint32_t(block), 8, std::int64_t(s.synch.size()));
        for (std::size_t i = 0; i < s.synch.size(); ++i) {
            f.Put<std::int32_t>(block * 512 + 8 * i, s.synch[i].first);
            f.Put<std::int32_t>(block * 512 + 8 * i + 4, s.synch[i].second);
        }
    }
    if (!s.tags.empty()) {
        block = f.PadToBlock();
        section(11, std::uint32_t(block), 64, std::int64_t(s.tags.size()));
        for (std::size_t i = 0; i < s.tags.size(); ++i) {
            f.Put<std::int32_t>(block * 512 + 64 * i, s.tags[i].first);
            f.PutText(block * 512 + 64 * i + 4, s.tags[i].second, 56);
            f.Put<std::int16_t>(block * 512 + 64 * i + 60, 1);
            f.Put<std::int16_t>(block * 512 + 64 * i + 62, 0);
        }
    }

    block = f.PadToBlock();
    section(10, std::uint32_t(block), s.floatData ? 4 : 2, values);
    if (!appendLater)
        PutData(f, block * 512, s);
    return f.b;
}

// ABF 1.83: fixed header of 6,144 bytes, data from block 12, then synch array and tags.
inline std::vector<std::uint8_t> BuildAbf1(const Recording& s)
{
    Bytes f(6144);
    f.PutRaw(0, "ABF ", 4);
    f.Put<float>(4, 1.83f);
    f.Put<std::int16_t>(8, std::int16_t(s.mode));
    f.Put<std::int32_t>(10, std::int32_t(DataValues(s)));
    f.Put<std::int32_t>(16, std::int32_t(s.episodes));
    f.Put<std::int32_t>(20, std::int32_t(s.date));
    f.Put<std::int32_t>(24, std::int32_t(s.timeMs / 1000));
    f.Put<std::int16_t>(366, std::int16_t(s.timeMs % 1000));
    f.Put<float>(32, 1.83f);
    f.Put<std::int16_t>(100, s.floatData ? 1 : 0);
    const auto n = std::int16_t(s.channels.size());
    f.Put<std::int16_t>(120, n);
    f.Put<float>(122, s.intervalUs / float(n));
    f.Put<float>(130, s.synchUnit);
    f.Put<std::int32_t>(138, s.samplesPerEpisode);
    f.Put<float>(178, s.episodeStartToStart);
    f.Put<float>(244, s.range);
    f.Put<std::int32_t>(252, s.resolution);
    for (int i = 0; i < 16; ++i) {
        f.Put<std::int16_t>(378 + 2 * std::size_t(i), std::int16_t(i));
        f.Put<std::int16_t>(410 + 2 * std::size_t(i), std::int16_t(-1));
        f.Put<float>(730 + 4 * std::size_t(i), 1.0f);
        f.Put<float>(922 + 4 * std::size_t(i), 1.0f);
        f.Put<float>(1050 + 4 * std::size_t(i), 1.0f);
        f.Put<float>(4576 + 4 * std::size_t(i), 1.0f);
    }
    for (std::size_t i = 0; i < s.channels.size(); ++i) {
        const auto& c = s.channels[i];
        const auto a = std::size_t(c.adc);
        f.Put<std::int16_t>(410 + 2 * i, std::int16_t(c.adc));
        f.PutText(442 + 10 * a, c.name, 10);
        f.PutText(602 + 8 * a, c.units, 8);
        f.Put<float>(730 + 4 * a, c.programmableGain);
        f.Put<float>(922 + 4 * a, c.instrumentScale);
        f.Put<float>(986 + 4 * a, c.instrumentOffset);
        f.Put<float>(1050 + 4 * a, c.signalGain);
        f.Put<float>(1114 + 4 * a, c.signalOffset);
        f.Put<std::int16_t>(4512 + 2 * a, c.telegraph ? 1 : 0);
        f.Put<float>(4576 + 4 * a, c.telegraphGain);
    }
    f.PutText(5154, s.comment, 128);

    std::size_t block = f.PadToBlock();
    f.Put<std::int32_t>(40, std::int32_t(block));
    PutData(f, block * 512, s);
    if (!s.synch.empty()) {
        block = f.PadToBlock();
        f.Put<std::int32_t>(92, std::int32_t(block));
        f.Put<std::int32_t>(96, std::int32_t(s.synch.size()));
        for (std::size_t i = 0; i < s.synch.size(); ++i) {
            f.Put<std::int32_t>(block * 512 + 8 * i, s.synch[i].first);
            f.Put<std::int32_t>(block * 512 + 8 * i + 4, s.synch[i].second);
        }
    }
    if (!s.tags.empty()) {
        block = f.PadToBlock();
        f.Put<std::int32_t>(44, std::int32_t(block));
        f.Put<std::int32_t>(48, std::int32_t(s.tags.size()));
        for (std::size_t i = 0; i < s.tags.size(); ++i) {
            f.Put<std::int32_t>(block * 512 + 64 * i, s.tags[i].first);
            f.PutText(block * 512 + 64 * i + 4, s.tags[i].second, 56);
            f.Put<std::int16_t>(block * 512 + 64 * i + 60, 1);
        }
        f.PadToBlock();
    }
    return f.b;
}

}  // namespace abftest
