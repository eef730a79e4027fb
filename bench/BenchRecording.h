#pragma once
// Helpers of the reader benchmarks: a recording written once into a fresh temporary folder and
// removed with it when the program ends, and the plain read of its bytes that a refill is set against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
