#pragma once
// Helpers of the reader benchmarks: a recording written once into a fresh temporary folder and
// removed with it when the program ends, and the plain reads that a reader is set against: of the
// file's bytes only, and a plain C read computing every signal's minimum, maximum and mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

class CBenchRecording {
public:
    // Writes name in a new temporary folder through write, which gets the open file.
    CBenchRecording(const std::string& name, const std::function<void(FILE*)>& write)
    {
        std::string templ = (std::filesystem::temp_directory_path() / "skm-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        m_dir = templ;
        m_path = (m_dir / name).string();
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(m_path.c_str(), "wb"), std::fclose);
        if (!f) std::abort();
        write(f.get());
    }
    ~CBenchRecording()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CBenchRecording(const CBenchRecording&) = delete;
    CBenchRecording& operator=(const CBenchRecording&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

// An EDF recording of signals in 1-s data records of rate samples each, physical range -3276.8 to
// 3276.7 uV over the full 16-bit range; raw value i of signal s in record r is (r * rate + i) * (s + 1)
// cut to 16 bits. The header takes 256 + 256 * signals bytes.
inline void WriteBenchEdf(FILE* f, int signals, int rate, int records)
{
    const auto field = [](const std::string& text, std::size_t width) {
        std::string out = text.substr(0, width);
        out.resize(width, ' ');
        return out;
    };
    std::string h = field("0", 8) + field("X X X X", 80) + field("Startdate X X X X", 80) + field("01.01.24", 8) +
                    field("00.00.00", 8) + field(std::to_string(256 + 256 * signals), 8) + field("", 44) +
                    field(std::to_string(records), 8) + field("1", 8) + field(std::to_string(signals), 4);
    const auto each = [&](const std::string& value, std::size_t width) {
        for (int s = 0; s < signals; ++s) h += field(value == "#" ? "EEG " + std::to_string(s + 1) : value, width);
    };
    each("#", 16);
    each("AgAgCl electrode", 80);
    each("uV", 8);
    each("-3276.8", 8);
    each("3276.7", 8);
    each("-32768", 8);
    each("32767", 8);
    each("HP:0.1Hz", 80);
    each(std::to_string(rate), 8);
    each("", 32);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) std::abort();
    std::vector<std::int16_t> record(std::size_t(signals) * std::size_t(rate));
    for (int r = 0; r < records; ++r) {
        for (int s = 0; s < signals; ++s)
            for (int i = 0; i < rate; ++i)
                record[std::size_t(s) * std::size_t(rate) + std::size_t(i)] =
                    std::int16_t((std::int64_t(r) * rate + i) * (s + 1));
        if (std::fwrite(record.data(), sizeof(std::int16_t), record.size(), f) != record.size()) std::abort();
    }
}

// The file's bytes into memory, 4 MB at a time, as MB/s of the file.
inline void PlainReadBench(benchmark::State& state, const std::string& path, std::int64_t fileBytes)
{
    std::vector<char> buffer(4u << 20);
    for (auto _ : state) {
        CFile file(path, CFile::modeRead | CFile::typeBinary);
        std::int64_t total = 0;
        for (std::size_t r; (r = file.Read(buffer.data(), buffer.size())) > 0;) total += std::int64_t(r);
        benchmark::DoNotOptimize(buffer.data());
        if (total != fileBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}

// Running minimum, maximum and sum of one signal.
struct cPlainStats {
    double min = std::numeric_limits<double>::infinity(), max = -min, sum = 0;
    std::int64_t n = 0;
    void Add(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
        sum += v;
        ++n;
    }
    double Mean() const { return sum / double(n); }
};

// Reads 4 MB pieces with fread from dataOffset on; calls take(values, count, firstValueIndex) on whole
// 16-bit values.
template <typename Take> bool PlainPass(const std::string& path, std::int64_t dataOffset, Take take)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (std::fseek(f, long(dataOffset), SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    std::vector<std::int16_t> buf(std::size_t(2) << 20);
    std::int64_t index = 0;
    for (std::size_t r; (r = std::fread(buf.data(), 2, buf.size(), f)) > 0; index += std::int64_t(r)) take(buf.data(), r, index);
    std::fclose(f);
    return true;
}

// The plain C read of a file WriteBenchEdf wrote: every signal's figures in physical units, one pass
// in file order. False when the file could not be read whole.
inline bool PlainEdfStats(const std::string& path, int signals, int rate, int records, std::vector<cPlainStats>& stats)
{
    constexpr double kGain = 0.1;   // physical range -3276.8 .. 3276.7 over the full 16-bit range
    stats.assign(std::size_t(signals), cPlainStats{});
    const std::int64_t perRecord = std::int64_t(signals) * rate;
    const bool ok = PlainPass(path, 256 + 256 * std::int64_t(signals), [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
        for (std::size_t i = 0; i < n; ++i) {
            const int s = int(((first + std::int64_t(i)) % perRecord) / rate);
            stats[std::size_t(s)].Add(kGain * (double(v[i]) + 32768.0) - 3276.8);
        }
    });
    return ok && stats[0].n == std::int64_t(rate) * records;
}
