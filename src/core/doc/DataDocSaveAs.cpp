// CDataDoc: Save As of a native file, and the legacy (version 36) save.
#include "doc/DataDocSaveAs.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/FloatDoc.h"
#include "doc/WholeFileReads.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"

const char* const kSaveAsFilter = "Skelmora (*.skmr-dat)|*.skmr-dat|text (.txt)|*.txt||";
const char* const kLegacySaveFilter = "Skelmora (*.flt)|*.flt||";
const char* const kLegacySaveNoticeKey = "LegacySave";
const char* const kLegacySaveNoticeText =
    "Note: any Skelmora features introduced after the legacy version cannot be saved in a legacy file.";

namespace {

constexpr int kLegacyFileVersion = 36;

std::string HistoryDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[128];
    std::strftime(buf, sizeof buf, "%A, %B %d, %Y\r\n", &tm);
    return buf;
}

// Refuses (with a message) a copy whose samples would come from a file changed in place since it was
// opened: they would be another program's.
bool SampleSourceUnchanged(const CDataDoc& doc, const std::string& target)
{
    const cFileChange change = doc.DescribeSampleSourceChange();
    if (change.empty()) return true;
    MessageBoxF(MB_ICONSTOP,
                "Couldn't save %s: its samples would be copied from %s, and %s since it was opened here, so they %s "
                "the ones this document shows.\nNothing was written and your changes are kept here: save the events "
                "with Event edit > File > Save, and put the file back as it was (from a copy) to save the whole "
                "recording.",
                target.c_str(), doc.GetDataFilePath().c_str(), change.what.c_str(),
                change.uncertain ? "may no longer be" : "are no longer");
    return false;
}

// A save's progress window while it lives: the document's sample copies poll it for Cancel every 30
// ms of elapsed time; Cancel stops the save before the file takes its name, so nothing is written.
class CSaveProgress {
public:
    CSaveProgress(CDataDoc& doc, const std::string& path)
        : m_Doc(doc), m_Progress(Host().BeginProgress("Saving " + path, true))
    {
        auto poll = [this] {
            const auto now = std::chrono::steady_clock::now();
            if (now - m_Last < std::chrono::milliseconds(30)) return;
            m_Last = now;
            if (m_Progress->Cancelled()) throw std::runtime_error("The save was cancelled: no file was written.");
        };
        m_Previous = m_Doc.SetCopyPoll(poll);
        m_PreviousWait = SetFileWaitPoll(poll);   // the file's waits for its disk, its final flush included
    }
    ~CSaveProgress()
    {
        SetFileWaitPoll(std::move(m_PreviousWait));
        m_Doc.SetCopyPoll(std::move(m_Previous));
    }
    CSaveProgress(const CSaveProgress&) = delete;
    CSaveProgress& operator=(const CSaveProgress&) = delete;

private:
    CDataDoc& m_Doc;
    std::unique_ptr<IProgress> m_Progress;
    std::function<void()> m_Previous, m_PreviousWait;
    std::chrono::steady_clock::time_point m_Last = std::chrono::steady_clock::now();
};

}  // namespace

void CDataDoc::CheckSampleSourceAfterCopy() const
{
    const cFileChange change = DescribeSampleSourceChange();
    if (change.empty()) return;
    throw std::runtime_error("The samples were being copied from " + GetDataFilePath() + ", and " + change.what +
                             " while they were read, so the copy " + (change.uncertain ? "may hold" : "would hold") +
                             " another file's samples. Nothing was written; put the file back as it was (from a "
                             "copy) to save the whole recording.");
}

bool CDataDoc::SaveAsNativeFile(const std::string& path, const std::string& text)
{
    GetDisplaySettingsFromView();
    bool written;
    {
        // The progress goes with the write: the written file's open has questions of its own.
        CSaveProgress progress(*this, path);
        CWholeFileReads reads(*this);
        written = WriteWholeFile(path, [&](CArchive& ar) {
            CFloatDoc copy(*this);
            // A copy for a transform starts without information texts; a saved copy is the whole
            // document and keeps them.
            for (int t = 0; t < kMaxTraces; ++t) copy.SetTraceText(t, GetTraceText(t));
            copy.SetHistoryText(HistoryDate() + GetPathName() + ": File: Save As\r\n\r\n");
            copy.WriteFloatHeader(ar);
            WriteAllTraceSamples(ar);
            copy.WriteFloatTail(ar, text, -1, -1);
            reads.Check();
        });
    }
    if (!written) return false;
    SetModifiedFlag(false);
    DocShell().OpenDocumentFile(path);
    return true;
}

std::string SaveAsChosenFile(CDataDoc& doc, const std::string& path, int filterIndex, const std::string& comment)
{
    const std::string ext = GetPathExtension(path);
    const std::string bare = ext.empty() ? std::string() : ext.substr(1);
    const bool textFilter = filterIndex == kSaveAsTextFilter;
    std::string target = path;
    bool text;
    if (bare == "txt") {
        text = true;
    } else if (bare == "skmr-dat") {
        text = false;
    } else if (ext.empty()) {
        text = textFilter;
        target += text ? ".txt" : ".skmr-dat";
    } else {
        text = textFilter;
        Host().MessageBox(text ? "You have entered an unrecognised file extension; changing to 'txt' and saving as text"
                               : "You have entered an unrecognised file extension; changing to 'skmr-dat' and saving as binary",
                          MB_OK);
        target = RenamePathExtension(path, text ? "txt" : "skmr-dat");
    }
    if (!SampleSourceUnchanged(doc, target)) return {};
    bool written;
    if (text) {
        // The comment goes into the new file only: the open document keeps its own.
        const std::string own = doc.GetFileComment();
        const bool modified = doc.IsModified();
        written = doc.ExportText(target, comment, true);
        doc.SetFileComment(own);
        doc.SetModifiedFlag(modified);
    } else
        written = doc.SaveAsNativeFile(target, comment);
    return written ? target : std::string();
}

bool SaveAsLegacyFile(CDataDoc& doc, const std::string& chosen, const std::string& comment)
{
    const std::string path = AddPathExtension(chosen, "flt");
    if (!SampleSourceUnchanged(doc, path)) return false;
    doc.GetDisplaySettingsFromView();
    bool written;
    {
        CSaveProgress progress(doc, path);
        CWholeFileReads reads(doc);
        written = WriteWholeFile(path, [&](CArchive& ar) {
            ar << std::uint16_t(kLegacyFileVersion) << doc.GetSampleInterval() << std::int32_t(doc.GetNumTraces());
            doc.SerializeTraceSegments(ar);
            doc.WriteAllTraceSamples(ar);
            WriteNativeTail(doc, ar, comment, -1, -1, kLegacyFileVersion);
            reads.Check();
        });
    }
    if (!written)
        return false;
    DocShell().OpenDocumentFile(path);
    return true;
}
