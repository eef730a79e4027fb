#pragma once
// The benchmarks' native data files: a temporary folder removed at exit, and a writer of files whose
// samples come from a function (header, samples trace after trace, an empty document's tail).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "doc/NativeFileHeader.h"
#include "platform/Archive.h"
#include "platform/File.h"

class CBenchDir {
public:
    explicit CBenchDir(const char* prefix)
    {
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(templ.data())) std::abort();
        m_Dir = templ;
    }
    ~CBenchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    CBenchDir(const CBenchDir&) = delete;
    CBenchDir& operator=(const CBenchDir&) = delete;
    std::string File(const std::string& name) const { return (m_Dir / name).string(); }

private:
    std::filesystem::path m_Dir;
};

// Writes path; sample j of trace t is value(t, j).
template <class Value>
void WriteBenchNativeFile(const std::string& path, int traces, std::int64_t samples, double interval, Value value)
{
    CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
    CArchive ar(file, CArchive::store, 1 << 20);
    cNativeFileHeader h;
    h.m_Version = kCurrentFileVersion;
    h.m_SampleInterval = interval;
    h.m_NumTraces = traces;
    h.m_RunLists.assign(std::size_t(traces), std::vector<int>{int(samples)});
    h.Store(ar);
    std::vector<float> chunk(1 << 16);
    for (int t = 0; t < traces; ++t) {
        for (std::int64_t i = 0; i < samples; i += std::int64_t(chunk.size())) {
            const std::size_t n = std::size_t(std::min<std::int64_t>(samples - i, std::int64_t(chunk.size())));
            for (std::size_t k = 0; k < n; ++k) chunk[k] = value(t, i + std::int64_t(k));
            ar.Write(chunk.data(), n * sizeof(float));
        }
    }
    CFloatDoc empty;
    empty.SetNumTraces(traces);
    empty.WriteFloatTailAll(ar);
    ar.Close();
    file.Close();
}
