// CAcqDoc::SaveSoundFile: the save commands of a sound-card recording (whole, or the displayed
// window), and the chunked copy they use. A WAV file gets its side-car header, and the document then
// names the WAV file.
#include "acquisition/sound/SoundSave.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

#include "acquisition/AcqDoc.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "formats/FormatRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/WavFile.h"

namespace {
// Offset of the first frame in the temporary raw file; the copies below add it to the window's
// byte offset.
constexpr std::uint64_t kSoundHeaderBytes = 44;
}   // namespace

bool IsRecordingExtension(const std::string& path)
{
    std::string ext = GetPathExtension(path);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 127 could be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".skmr-rec";
}

// A length of 40,000 gives chunks of 16,384, 16,384 and 7,232 bytes. If src ends early the result
// is smaller than length, so callers must use the returned count. The read position of src is
// moved and not restored.
std::uint64_t CopySoundChunks(CFile& src, std::uint64_t from, std::uint64_t length, CFile& dst,
                              std::vector<std::uint32_t>* chunks)
{
    std::vector<std::uint8_t> buffer(kSoundCopyChunk);
    src.Seek(std::int64_t(from), CFile::begin);
    std::uint64_t written = 0;
    for (;;) {
        const auto chunk = std::uint32_t(std::min<std::uint64_t>(length, kSoundCopyChunk));
        if (chunk == 0) break;
        const std::size_t r = src.Read(buffer.data(), chunk);
        if (r == 0) break;
        dst.Write(buffer.data(), r);
        written += r;
        if (chunks) chunks->push_back(std::uint32_t(r));
        length -= chunk;
    }
    return written;
}

// Returns 1 once everything is saved, and 0 when the user cancels, the target may not be replaced,
// the data is too long or a write fails. When chunks is given, it receives the size of each copied
// piece.
int CAcqDoc::SaveSoundFile(int command, std::vector<std::uint32_t>* chunks)
{
    FileDialogSpec spec;
    spec.title = "Save data to file?";
    spec.filter = "Skelmora recording (*.skmr-rec)|*.skmr-rec|WAV audio (*.wav)|*.wav||";
    spec.defaultExt = "skmr-rec";
    const auto chosen = Host().ChooseSaveFile(spec);
    if (!chosen || chosen->empty()) return 0;
    const std::string path = *chosen;
    if (!CanReplaceTarget(path)) return 0;
    GetDisplaySettingsFromView();
    const bool windowed = command == kSaveVisibleCommand;
    const std::uint64_t frame = std::uint64_t(std::max(m_nBytesPerFrame, 1));
    // From here on, first and length are byte counts relative to the first frame, not samples.
    std::uint64_t first = 0, length = std::uint64_t(std::max<std::int64_t>(GetNumSamples(0), 0)) * frame;
    if (windowed) {
        const auto a = std::uint64_t(std::max(TimeToSample(GetDisplayStartTime()), 0));
        const auto b = std::uint64_t(std::max(TimeToSample(GetDisplayEndTime()), 0));
        // Both ends are limited to the recorded data. With 4-byte frames, 2,500 samples and a
        // window from 1,000 to 3,000, first is 4,000 and length 10,000 - 4,000 = 6,000.
        first = std::min(a * frame, length);
        length = std::min(b * frame, length) - first;
    }
    // The RIFF size field has 32 bits and counts 36 header bytes besides the data. The limit holds
    // for the recording format too, as it is built around a WAVE image.
    if (length > 0xFFFFFFFFull - 36) {
        Host().MessageBox("The recording is too long for one WAV file.", MB_ICONERROR);
        return 0;
    }
    try {
        if (IsRecordingExtension(path)) {
            // The frames as a WAVE image, then the recording file around it.
            CMemFile image;
            {
                // Held over the whole copy, because CopySoundChunks seeks and reads the document's
                // shared recording file.
                const std::lock_guard lock(m_csFile);
                WriteWavHeader(
                    image, MakePcmFormat(GetNumTraces(), int(std::lround(GetSampleRateHz())), m_nBytesPerSample * 8));
                length = CopySoundChunks(RecordingFile(), kSoundHeaderBytes + first, length, image, chunks);
            }
            // The sizes are filled in after the copy, from the bytes really copied, which can be
            // fewer than planned.
            SetWavSizes(image, std::uint32_t(length));
            if (!SaveSoundRecording(path, image, windowed, std::uint32_t(length))) return 0;
        } else {
            cAcqFileCommentRequest comment;
            comment.m_strComment = GetFileComment();
            AskUser(comment);
            CAtomicFile out(path);
            {
                const std::lock_guard lock(m_csFile);
                WriteWavHeader(
                    out, MakePcmFormat(GetNumTraces(), int(std::lround(GetSampleRateHz())), m_nBytesPerSample * 8));
                length = CopySoundChunks(RecordingFile(), kSoundHeaderBytes + first, length, out, chunks);
            }
            SetWavSizes(out, std::uint32_t(length));
            // The document's comment and paths change only after the commit, so an exception while
            // copying leaves them as they were.
            out.Commit();
            SetFileComment(comment.m_strComment);
            // The document now stands for the WAV file; its settings (comment, window, markers) go
            // into the side-car header beside it.
            SetPathName(path);
            SetDataFilePath(path);
            if (!WriteHeaderFile(windowed)) return 0;
        }
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONSTOP, "Problem saving file. Sorry!\n%s", e.what());
        return 0;
    }
    SetModifiedFlag(false);
    if (m_bAutoLoad) {
        CQuietOpenFlags quiet(false);
        DocShell().OpenDocumentFile(path);
    }
    // Only a whole save sends this hint; after a windowed save the file holds just part of the
    // recording.
    if (!windowed) CDocument::UpdateAllViews(nullptr, kHintSoundSavedWhole);
    return 1;
}
