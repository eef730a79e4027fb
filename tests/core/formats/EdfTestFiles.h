#pragma once
// Small EDF and EDF+ files built byte by byte for the reader's tests and benchmark, laid out as the
// published format gives them: a 256-byte header, 256 bytes per signal field by field, then the data
// records (each signal's samples for the record as 16-bit little-endian integers).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace edftest {

struct Signal {
    std::string label = "EEG";
    std::string dim = "uV";
    std::string physMin = "-100";
    std::string physMax = "100";
    std::string digMin = "-32768";
    std::string digMax = "32767";
    int perRecord = 10;                     // samples per data record
    std::string perRecordText;              // overrides perRecord in the header when set
    std::string transducer = "AgAgCl electrode";
    std::string prefilter = "HP:0.1Hz";
    // Raw sample i of the signal's own stream (data signals).
    std::function<std::int16_t(std::int64_t)> sample = [](std::int64_t i) { return std::int16_t(i); };
    // Bytes of record r (annotation signals): cut or padded with zeros to 2 x perRecord.
    std::function<std::string(int)> annotations;
};

struct Spec {
    std::string version = "0       ";
    std::string reserved;                   // "EDF+C", "EDF+D" or blank
    int records = 3;
    std::string recordsText;                // overrides records in the header when set
    std::string duration = "1";             // seconds per record
    std::string signalCountText;            // overrides the count of signals when set
    std::vector<Signal> signals{Signal{}};
};

inline void PutField(std::string& out, const std::string& text, std::size_t width)
{
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    out += f;
}

// An annotation signal that carries only the time-keeping TAL of each record ("+<r x step>").
inline Signal TimeKeeping(int perRecord = 30, double step = 1.0)
{
    Signal s;
    s.label = "EDF Annotations";
    s.dim = "";
    s.physMin = "-1";
    s.physMax = "1";
    s.perRecord = perRecord;
    s.annotations = [step](int r) {
        char onset[32];
        std::snprintf(onset, sizeof onset, "+%g", r * step);
        return std::string(onset) + "\x14\x14" + std::string(1, '\0');
    };
    return s;
}

// A TAL: onset, optional duration, texts.
inline std::string Tal(const std::string& onset, const std::string& duration, const std::vector<std::string>& texts)
{
    std::string t = onset;
    if (!duration.empty()) t += "\x15" + duration;
    t += "\x14";
    for (const std::string& x : texts) t += x + "\x14";
    t += std::string(1, '\0');
    return t;
}

inline std::string Build(const Spec& spec)
{
    std::string h;
    PutField(h, spec.version, 8);
    PutField(h, "X F 01-JAN-2001 Patient", 80);
    PutField(h, "Startdate 01-JAN-2001 test", 80);
    PutField(h, "01.01.01", 8);
    PutField(h, "12.30.00", 8);
    PutField(h, std::to_string(256 + 256 * spec.signals.size()), 8);
    PutField(h, spec.reserved, 44);
    PutField(h, spec.recordsText.empty() ? std::to_string(spec.records) : spec.recordsText, 8);
    PutField(h, spec.duration, 8);
    PutField(h, spec.signalCountText.empty() ? std::to_string(spec.signals.size()) : spec.signalCountText, 4);
    const auto each = [&](std::size_t width, const std::function<std::string(const Signal&)>& get) {
        for (const Signal& s : spec.signals) PutField(h, get(s), width);
    };
    each(16, [](const Signal& s) { return s.label; });
    each(80, [](const Signal& s) { return s.transducer; });
    each(8, [](const Signal& s) { return s.dim; });
    each(8, [](const Signal& s) { return s.physMin; });
    each(8, [](const Signal& s) { return s.physMax; });
    each(8, [](const Signal& s) { return s.digMin; });
    each(8, [](const Signal& s) { return s.digMax; });
    each(80, [](const Signal& s) { return s.prefilter; });
    each(8, [](const Signal& s) { return s.perRecordText.empty() ? std::to_string(s.perRecord) : s.perRecordText; });
    each(32, [](const Signal&) { return std::string(); });
    for (int r = 0; r < spec.records; ++r)
        for (const Signal& s : spec.signals) {
            if (s.annotations) {
                std::string a = s.annotations(r);
                a.resize(2 * std::size_t(s.perRecord), '\0');
                h += a;
                continue;
            }
            for (int i = 0; i < s.perRecord; ++i) {
                const std::uint16_t v = std::uint16_t(s.sample(std::int64_t(r) * s.perRecord + i));
                h += char(v & 0xFF);
                h += char(v >> 8);
            }
        }
    return h;
}

} // namespace edftest
