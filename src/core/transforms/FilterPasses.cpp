// CDataTransform::RunFilterPasses: a block through a chain of streaming filters, in memory or
// streamed through the output archive and up to two temporary files.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "transforms/DataTransform.h"

namespace {

constexpr std::size_t kPassChunk = 16384;

// A temporary file of a streamed pass: closed and removed on every way out.
struct SPassTempFile {
    CFile file;
    std::string path;
    SPassTempFile() = default;
    SPassTempFile(const SPassTempFile&) = delete;
    SPassTempFile& operator=(const SPassTempFile&) = delete;
    ~SPassTempFile()
    {
        if (file.IsOpen()) file.Abort();
        if (!path.empty()) std::remove(path.c_str());
    }
};

}  // namespace

void CDataTransform::WaitForInput(int trace, int count)
{
    // A read that waits for the disk (the file pushed out of memory by what is written) cannot be
    // cancelled; the wait is made here instead, polling, while the system reads. After a second the
    // read waits itself: the samples are then mostly in memory, however busy the disk.
    const int at = m_Doc.GetReadPosition();
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!m_Doc.PrepareRunRead(trace, at, count, 8 * int(kPassChunk)) && std::chrono::steady_clock::now() < give) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PollProgress(-1);
    }
}

bool CDataTransform::RunFilterPasses(int trace, CArchive* ar, int n, const std::valarray<float>& input,
                                     std::valarray<float>& output, std::span<CStreamFilter* const> passes, CFile* source)
{
    if (ar) return RunPassesStreamed(trace, *ar, n, passes, source);
    if (input.size() != std::size_t(std::max(0, n)))
        throw std::logic_error("RunFilterPasses: the input is not as long as the block.");
    std::vector<float> a(std::begin(input), std::end(input)), b(a.size());
    for (CStreamFilter* pass : passes) {
        pass->Apply(a, b);
        std::swap(a, b);
    }
    output.resize(a.size());
    std::copy(a.begin(), a.end(), std::begin(output));
    return true;
}

bool CDataTransform::RunPassesStreamed(int trace, CArchive& ar, int n, std::span<CStreamFilter* const> passes,
                                       CFile* source)
{
    const std::size_t count = passes.size();
    std::array<SPassTempFile, 2> temps;
    const std::size_t needed = count > 1 ? std::min<std::size_t>(count - 1, 2) : 0;
    for (std::size_t i = 0; i < needed; ++i) {
        if (!OpenNewNativeDataFile(temps[i].file)) return false;   // it has said why
        temps[i].path = temps[i].file.GetFilePath();
    }

    std::vector<float> buffer(kPassChunk);
    auto readInput = [&](std::size_t p, float* out, std::size_t c) {
        CFile* from = p == 0 ? source : &temps[(p - 1) % 2].file;
        if (!from) {
            m_Doc.GetNextSamples(trace, int(c), out);
            return;
        }
        if (from->Read(out, c * sizeof(float)) != c * sizeof(float))
            throw CFileException(CFileException::endOfFile, from->GetFilePath(), "the temporary file ends early.");
    };

    if (count == 0) {   // a copy
        for (std::int64_t left = n; left > 0;) {
            const std::size_t c = std::size_t(std::min<std::int64_t>(left, std::int64_t(kPassChunk)));
            readInput(0, buffer.data(), c);
            ar.Write(buffer.data(), c * sizeof(float));
            left -= std::int64_t(c);
        }
        return true;
    }
    for (std::size_t p = 0; p < count; ++p) {
        if (p > 0) temps[(p - 1) % 2].file.SeekToBegin();
        CFile* target = p + 1 < count ? &temps[p % 2].file : nullptr;
        if (target) target->SeekToBegin();
        CBufferedSink sink([&](const float* v, std::size_t c) {
            if (target)
                target->Write(v, c * sizeof(float));
            else
                ar.Write(v, c * sizeof(float));
        });
        CStreamFilter& filter = *passes[p];
        filter.Reset();
        for (std::int64_t left = n; left > 0;) {
            // Each pass takes its share of the piece's progress.
            PollProgress((std::int64_t(p) * n + (n - left)) / std::int64_t(count));
            const std::size_t c = std::size_t(std::min<std::int64_t>(left, std::int64_t(kPassChunk)));
            if (p == 0 && !source) WaitForInput(trace, int(c));
            readInput(p, buffer.data(), c);
            filter.Process(buffer.data(), c, sink);
            left -= std::int64_t(c);
        }
        filter.Finish(sink);
        sink.Flush();
        if (sink.Count() != n) throw std::logic_error("A filter pass gave a different number of outputs than samples.");
    }
    return true;
}
