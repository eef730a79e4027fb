#include "doc/NativeFileHeader.h"

#include <cmath>
#include <limits>

#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

constexpr std::int64_t kMaxSamples = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void ThrowDamaged(const CArchive& ar, CArchiveException::Cause cause, const std::string& what)
{
    throw CArchiveException(cause, DamagedFileText(const_cast<CArchive&>(ar).GetFile().GetFilePath()) + what);
}

void CheckTraceCount(const CArchive& ar, int n)
{
    if (n < 1 || n > cNativeFileHeader::kMaxTraces)
        ThrowDamaged(ar, CArchiveException::badCount,
                     StrFormat("it gives %d traces; a data file holds 1 to %d.", n, cNativeFileHeader::kMaxTraces));
}

void CheckInterval(const CArchive& ar, double interval)
{
    if (!std::isfinite(interval) || interval <= 0.0)
        ThrowDamaged(ar, CArchiveException::badSchema,
                     StrFormat("its sample interval (%g ms) is not a positive number.", interval));
}

}  // namespace

std::string DamagedFileText(const std::string& path)
{
    return path.empty() ? std::string("The data is damaged: ") : "The file \"" + path + "\" is damaged: ";
}

std::int64_t cNativeFileHeader::GetNumSamples(const std::vector<int>& runs)
{
    std::int64_t n = 0;
    for (int r : runs)
        n += r;
    return n;
}

std::int64_t cNativeFileHeader::GetNumValidSamples(const std::vector<int>& runs)
{
    std::int64_t n = 0;
    for (std::size_t i = 0; i < runs.size(); i += 2)
        n += runs[i];
    return n;
}

std::int64_t cNativeFileHeader::GetNumSamples() const
{
    return m_RunLists.empty() ? 0 : GetNumSamples(m_RunLists[0]);
}

bool cNativeFileHeader::HasGaps() const
{
    if (m_RunLists.empty())
        return false;
    const int first0 = m_RunLists[0].empty() ? 0 : m_RunLists[0][0];
    for (const auto& runs : m_RunLists) {
        if (runs.size() > 1)
            return true;
        if ((runs.empty() ? 0 : runs[0]) != first0)
            return true;
    }
    return false;
}

int cNativeFileHeader::LoadVersion(CArchive& ar)
{
    return ar.Get<std::int16_t>();
}

void cNativeFileHeader::LoadBody(CArchive& ar, int version)
{
    m_Version = version;
    m_RunLists.clear();
    m_TraceStart.clear();
    m_TailPos = 0;
    m_Comment.clear();
    m_ZoomExponent = 0;

    if (version < kTraceMajorVersion) {
        m_Comment = ar.ReadString();
        ar >> m_SampleInterval;
        CheckInterval(ar, m_SampleInterval);
        m_NumTraces = ar.Get<std::int32_t>();
        CheckTraceCount(ar, m_NumTraces);
        const std::int32_t samples = ar.Get<std::int32_t>();
        if (samples < 0)
            ThrowDamaged(ar, CArchiveException::badCount,
                         StrFormat("it gives a negative number of samples per trace (%d).", samples));
        m_RunLists.assign(std::size_t(m_NumTraces), std::vector<int>{samples});
        if (version < 18)
            ar >> m_ZoomExponent;
        return;
    }

    ar >> m_SampleInterval;
    CheckInterval(ar, m_SampleInterval);
    m_NumTraces = ar.Get<std::int32_t>();
    CheckTraceCount(ar, m_NumTraces);
    m_RunLists.reserve(std::size_t(m_NumTraces));
    std::int64_t length0 = 0;
    for (int t = 0; t < m_NumTraces; ++t) {
        std::vector<std::int32_t> runs = ar.ReadIntList();
        std::int64_t total = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i] < 0)
                ThrowDamaged(ar, CArchiveException::badSchema,
                             StrFormat("run %zu of trace %d has a negative length (%d).", i + 1, t + 1, runs[i]));
            total += runs[i];
        }
        if (total > kMaxSamples)
            throw CArchiveException(CArchiveException::badCount,
                                    "This file is too long to be handled by Skelmora. Please contact the author.");
        if (t == 0)
            length0 = total;
        else if (total != length0)
            ThrowDamaged(ar, CArchiveException::badSchema,
                         StrFormat("trace %d has %lld samples but trace 1 has %lld; all traces must have the same length.",
                                   t + 1, (long long)total, (long long)length0));
        m_RunLists.emplace_back(runs.begin(), runs.end());
    }

    // Trace starts and tail position from the run lists alone: the samples are not read.
    std::uint64_t pos = ar.GetPosition();
    m_TraceStart.reserve(std::size_t(m_NumTraces));
    for (const auto& runs : m_RunLists) {
        m_TraceStart.push_back(pos);
        pos += 4u * std::uint64_t(GetNumValidSamples(runs));
    }
    m_TailPos = pos;
    const std::uint64_t length = ar.GetFile().GetLength();
    if (m_TailPos > length) {
        const std::uint64_t header = m_TraceStart.front();
        ThrowDamaged(ar, CArchiveException::endOfFile,
                     StrFormat("its samples need %llu bytes after the header, but only %llu bytes are left; samples are missing.",
                               (unsigned long long)(m_TailPos - header),
                               (unsigned long long)(length > header ? length - header : 0)));
    }
}

void cNativeFileHeader::CheckInterleavedSamples(std::uint64_t firstSample, std::uint64_t fileLength,
                                                const std::string& path) const
{
    const std::uint64_t need = 4u * std::uint64_t(m_NumTraces) * std::uint64_t(GetNumSamples());
    const std::uint64_t left = fileLength > firstSample ? fileLength - firstSample : 0;
    if (need > left)
        throw CArchiveException(CArchiveException::endOfFile,
            DamagedFileText(path) +
            StrFormat("its samples need %llu bytes after the settings, but only %llu bytes are left; samples are missing.",
                      (unsigned long long)need, (unsigned long long)left));
}

void cNativeFileHeader::Store(CArchive& ar) const
{
    ar << std::uint16_t(m_Version) << m_SampleInterval << std::int32_t(m_NumTraces);
    for (int t = 0; t < m_NumTraces; ++t)
        ar.WriteIntList(std::vector<std::int32_t>(m_RunLists[std::size_t(t)].begin(), m_RunLists[std::size_t(t)].end()));
}
