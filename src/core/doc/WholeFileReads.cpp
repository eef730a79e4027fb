/*
 * Turns failed sample reads into errors that stop a whole-file operation, and keeps copies of
 * event channels to undo a half-done one. NoteSampleReadFailure counts each failure on the
 * document and on the thread, then throws if a pass is open. A CWholeFileReads remembers both
 * counts when it starts, so Failed and Check compare against them later. The text functions word
 * the messages for those errors.
 */
#include "doc/WholeFileReads.h"

#include <filesystem>
#include <system_error>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"

std::string SampleReadErrorText(const std::string& path, const std::string& reason)
{
    std::string text = "Couldn't read samples from file " + path;
    if (!reason.empty()) text += ": " + reason;
    if (text.back() != '.') text += '.';
    return text;
}

std::string NothingWrittenText(const std::string& output)
{
    // With an error code, exists() reports a path it can't examine as missing instead of throwing.
    std::error_code ec;
    if (output.empty() || !std::filesystem::exists(output, ec)) return "Nothing was written.";
    return "Nothing was written: " + std::filesystem::path(output).filename().string() + " is unchanged.";
}

std::string ReasonNothingWritten(const std::string& reason, const std::string& output)
{
    // The missing first letter lets the search match both "Nothing" and "nothing".
    if (reason.find("othing was written") != std::string::npos ||
        reason.find("no file was written") != std::string::npos)
        return reason;
    return reason + "\n" + NothingWrittenText(output);
}

namespace {
// The failed reads of every document on this thread: a whole-file operation that reads other
// documents too (a trace imported, a file appended) learns of theirs as well.
struct cThreadReadFailures {
    std::int64_t count = 0;
    std::string text;
};
thread_local cThreadReadFailures t_ReadFailures;
}   // namespace

bool CDataDoc::NoteSampleReadFailure(const std::string& reason)
{
    // Counted before the throw below, so Check still finds the failure if a caller swallows the
    // exception. Outside a pass the result is true for the first failure alone, as
    // m_ReadFailureShown stays set.
    ++m_ReadFailures;
    m_LastReadFailure = reason;
    ++t_ReadFailures.count;
    t_ReadFailures.text = SampleReadErrorText(GetDataFilePath(), reason);
    if (m_WholeFilePasses > 0) throw CSampleReadError(SampleReadErrorText(GetDataFilePath(), reason));
    if (m_ReadFailureShown) return false;
    m_ReadFailureShown = true;
    return true;
}

CWholeFileReads::CWholeFileReads(CDataDoc& doc, bool sinceOpen)
    : m_Doc(doc), m_FailuresBefore(sinceOpen ? 0 : doc.m_ReadFailures), m_ThreadFailuresBefore(t_ReadFailures.count)
{
    // A block refilled by a read that failed holds nothing of the file: none is used again.
    if (m_Doc.m_ReadFailures > 0) m_Doc.InvalidateCache();
    // A counter and not a flag, so passes on one document can nest.
    ++m_Doc.m_WholeFilePasses;
}

CWholeFileReads::~CWholeFileReads()
{
    --m_Doc.m_WholeFilePasses;
}

bool CWholeFileReads::Failed() const
{
    return m_Doc.m_ReadFailures > m_FailuresBefore || t_ReadFailures.count > m_ThreadFailuresBefore;
}

void CWholeFileReads::Check() const
{
    if (m_Doc.m_ReadFailures > m_FailuresBefore)
        throw CSampleReadError(SampleReadErrorText(m_Doc.GetDataFilePath(), m_Doc.m_LastReadFailure));
    if (t_ReadFailures.count > m_ThreadFailuresBefore) throw CSampleReadError(t_ReadFailures.text);
    try {
        m_Doc.CheckSampleSourceAfterCopy();
    } catch (const CSampleReadError&) {
        // CSampleReadError is itself a runtime_error, so it must be caught first; other runtime
        // errors are rewrapped to give callers one type to catch.
        throw;
    } catch (const std::runtime_error& e) {
        throw CSampleReadError(e.what());
    }
}

CEventChansSnapshot::CEventChansSnapshot(const CDataDoc& doc)
{
    m_Chans.reserve(std::size_t(kMaxEventChans));
    for (int c = 0; c < kMaxEventChans; ++c) {
        auto copy = std::make_unique<CEventChan>();
        copy->Copy(*doc.GetEventChan(c));
        m_Chans.push_back(std::move(copy));
    }
}

// Defined here because unique_ptr needs the complete CEventChan, which the header only
// forward-declares.
CEventChansSnapshot::~CEventChansSnapshot() = default;

void CEventChansSnapshot::Restore(CDataDoc& doc) const
{
    for (int c = 0; c < kMaxEventChans && std::size_t(c) < m_Chans.size(); ++c) {
        CEventChan* chan = doc.GetEventChan(c);
        if (chan->GetLockedFlag() || !chan->Reset()) continue;
        chan->Copy(*m_Chans[std::size_t(c)]);
    }
}
