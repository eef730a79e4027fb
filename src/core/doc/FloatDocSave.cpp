// CFloatDoc: the copy a transform writes, its added-trace preparation, the native sample copy and
// File > Save.
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/DocTailSettings.h"
#include "doc/FloatDoc.h"
#include "doc/SaveJournal.h"
#include "doc/Marker.h"
#include "doc/NativeFileHeader.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

constexpr const char* kReadOnlyText = "This file has the ReadOnly property set. Use Save As to save to a new file.";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Copy of another document

CFloatDoc::CFloatDoc(CDataDoc& source)
{
    SetSampleInterval(source.GetSampleInterval());
    SetNumTraces(source.GetNumTraces());
    for (int t = 0; t < kMaxTraces; ++t)
        SetTraceSegments(t, t < source.GetNumTraces() ? source.GetTraceSegments(t) : CSegmentList{});
    SetHasGaps(source.HasGaps());

    // Comment, history, matrix layout, window, the 128 entries and the view settings; the
    // information texts stay empty.
    cNativeTailSettings s = GetDocTailSettings(source);
    for (auto& e : s.m_Entries)
        e.m_Info.clear();
    ApplyDocTailSettings(*this, s);
    SetInitialSpanExponent(source.GetInitialSpanExponent());

    for (int i = 0; i < source.GetNumMarkers(); ++i)
        AddMarker(new CMarker(*source.GetMarker(i)));
    for (int t = 0; t < kMaxTraces; ++t)
        for (int i = 0; i < source.GetNumTraceAnnotations(t); ++i)
            AddTraceAnnotation(t, new CAnnotation(*source.GetTraceAnnotation(t, i)));

    const int chans = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int c = 0; c < chans; ++c) {
        CEventChan* dest = GetEventChan(c);
        const CEventChan* src = source.GetEventChan(c);
        dest->Copy(*src);
        dest->SetDisplayPos(src->GetDisplayPos());
    }
    // After the channels: an episodic copy locks channel a as the source's is.
    if (source.IsEpisodic())
        SetEpisodic(1);

    SetDataStartOffset(source.GetDataStartOffset());
    SetFrameSize(source.GetFrameSize());
    SetDataFilePath(source.GetDataFilePath());

    if (const auto* h = source.GetHorzScaleBar()) {
        auto bar = std::make_unique<cHorzScaleBar>(*h);
        bar->m_HitRect = CRect();
        SetHorzScaleBar(std::move(bar));
    }
    for (int i = 0; i < source.GetNumVertScaleBars(); ++i) {
        auto bar = std::make_unique<cVertScaleBar>(*source.GetVertScaleBar(i));
        bar->m_HitRect = CRect();
        AddVertScaleBar(std::move(bar));
    }
    SetModifiedFlag(false);
}

int CFloatDoc::MakeRoomForAddedTraces(const int* added)
{
    std::array<int, kMaxTraces> map{};
    for (int t = 0; t < kMaxTraces; ++t)
        map[std::size_t(t)] = t;
    int count = GetNumTraces();
    for (int f = kMaxTraces - 1; f >= 0; --f) {
        if (!added[f])
            continue;
        ++count;
        for (int k = kMaxTraces - 1; k >= f + 2; --k) {
            SetTraceFlag(k, GetTraceFlag(k - 1));
            SetTraceMax(k, GetTraceMax(k - 1));
            SetTraceMin(k, GetTraceMin(k - 1));
            SetTraceNumber(k, GetTraceNumber(k - 1));
            SetTraceInfo(k, GetTraceInfo(k - 1));
            SetTraceColour(k, GetTraceColour(k - 1));
            SetTraceName(k, GetTraceName(k - 1));
        }
        for (int old = f + 1; old < kMaxTraces; ++old)
            ++map[std::size_t(old)];
        if (f + 1 < kMaxTraces) {
            ShiftTraceAnnotationsUp(f + 1);
            SetTraceFlag(f + 1, 1);
            SetTraceInfo(f + 1, GetTraceInfo(f) + " *");
            for (int k = 0; k < kMaxTraces; ++k)
                if (GetTraceNumber(k) > f)
                    SetTraceNumber(k, GetTraceNumber(k) + 1);
            SetTraceNumber(f + 1, f + 1);
        }
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = GetEventChan(c);
        const int parent = chan->GetParentTrace();
        if (parent >= 0 && parent < kMaxTraces)
            chan->SetParentTrace(map[std::size_t(parent)]);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Native sample copy

void CFloatDoc::WriteAllTraceSamples(CArchive& ar)
{
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !GetDataFile().IsOpen()) {
        CDataDoc::WriteAllTraceSamples(ar);
        return;
    }
    for (int t = 0; t < GetNumTraces(); ++t) WriteTraceSamples(ar, t);
}

void CFloatDoc::WriteTraceSamples(CArchive& ar, int t)
{
    CFile& file = GetDataFile();
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !file.IsOpen()) {
        CDataDoc::WriteTraceSamples(ar, t);
        return;
    }
    std::int64_t left = GetNumValidSamples(t);
    ar.Flush();
    CFile& out = ar.GetFile();
    const double gain = GetTraceGainD(t);
    std::vector<float> chunk(std::size_t(std::min<std::int64_t>(left, kCacheBlockSize)));
    std::uint64_t pos = GetTraceStartPos(t);
    while (left > 0) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(left, kCacheBlockSize));
        file.Seek(std::int64_t(pos), CFile::begin);
        std::size_t got = 0;
        while (got < n * 4u) {
            const std::size_t r = file.Read(reinterpret_cast<std::uint8_t*>(chunk.data()) + got, n * 4u - got);
            if (r == 0)
                throw CArchiveException(CArchiveException::endOfFile,
                    StrFormat("Couldn't read the samples of trace %d from file %s: the file ends early.", t + 1,
                              GetDataFilePath().c_str()));
            got += r;
        }
        if (gain != 1.0)
            for (std::size_t i = 0; i < n; ++i)
                chunk[i] = float(double(chunk[i]) / gain);
        out.Write(chunk.data(), n * 4u);
        pos += n * 4u;
        left -= std::int64_t(n);
    }
}

// ---------------------------------------------------------------------------------------------------
// File > Save

bool CFloatDoc::OnFileSave()
{
    const std::string path = GetDataFilePath();
    if (m_ReadOnly || (!path.empty() && ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)) {
        Host().MessageBox(kReadOnlyText, MB_ICONSTOP);
        return false;
    }
    // The file must still be the one that was opened: a save into a file deleted, replaced or changed
    // by another program would go nowhere or mix two files.
    if (m_OpenedStamp.exists) {
        const std::string change = DescribeFileChange(m_OpenedStamp, StampOfPath(path));
        if (!change.empty()) {
            MessageBoxF(MB_ICONEXCLAMATION,
                        "Couldn't save file %s: %s since it was opened here.\nYour changes are kept: use File > Save "
                        "As to save them to a new file.",
                        path.c_str(), change.c_str());
            return false;
        }
    }
    const bool ok = GetFileVersion() >= cNativeFileHeader::kTraceMajorVersion ? SaveInPlace() : SaveWhole();
    if (ok)
        SetModifiedFlag(false);
    return ok;
}

bool CFloatDoc::SaveInPlace()
{
    GetDisplaySettingsFromView();
    CFile& file = GetDataFile();
    const std::string path = GetDataFilePath();
    try {
        // Everything is put into bytes before the file is touched.
        CMemFile tail;
        {
            CArchive ar(tail, CArchive::store, 4096);
            WriteFloatTailAll(ar);
            ar.Close();
        }
        CMemFile head;
        {
            CArchive ar(head, CArchive::store, 4096);
            ar << std::uint16_t(kCurrentFileVersion) << GetSampleInterval();
            ar.Close();
        }
        if (!file.IsOpen())
            throw CFileException(CFileException::generic, path, "the file is not open.");

        // What the save overwrites, and the old length, go to a journal beside the file before the file
        // is touched: a failed write puts them back at once, and a save cut short (a crash, a kill,
        // the power) is put back when the file is next opened.
        const std::uint64_t oldLength = file.GetLength();
        const std::uint64_t keep = std::min<std::uint64_t>(tail.Data().size(), oldLength > m_TailPos ? oldLength - m_TailPos : 0);
        std::vector<std::uint8_t> oldTail(static_cast<std::size_t>(keep));
        std::vector<std::uint8_t> oldHead(head.Data().size());
        file.Seek(std::int64_t(m_TailPos), CFile::begin);
        if (file.Read(oldTail.data(), oldTail.size()) != oldTail.size())
            throw CFileException(CFileException::endOfFile, path, "the file is shorter than its header says.");
        file.Seek(0, CFile::begin);
        if (file.Read(oldHead.data(), oldHead.size()) != oldHead.size())
            throw CFileException(CFileException::endOfFile, path, "the file is shorter than its header says.");
        CSaveJournal journal(path);
        journal.SetOldLength(oldLength);
        journal.Add(m_TailPos, std::move(oldTail));
        journal.Add(0, std::move(oldHead));
        journal.Commit();

        try {
            // The tail first; only a complete tail gets the new version stamped in the header.
            file.Seek(std::int64_t(m_TailPos), CFile::begin);
            file.Write(tail.Data().data(), tail.Data().size());
            file.Flush();
            file.Seek(0, CFile::begin);
            file.Write(head.Data().data(), head.Data().size());
            file.Flush();
        } catch (...) {
            try {
                journal.RollBack(file);
                journal.Remove();
            } catch (...) {
                // The first error is the one reported; the journal stays for the next opening.
            }
            throw;
        }
        journal.Remove();
        m_OpenedStamp = StampOfPath(path);
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(), e.what());
        return false;
    }
    return true;
}

bool CFloatDoc::SaveWhole()
{
    const std::string path = GetDataFilePath();
    // The new file is written beside the old one, which stays until the new one is complete.
    const std::string temp = MakeTempFileNameBeside(path);
    if (temp.empty()) {
        Host().MessageBox("Couldn't allocate unique temporary file name", MB_ICONEXCLAMATION);
        return false;
    }
    GetDisplaySettingsFromView();
    try {
        CFile out(temp, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CArchive ar(out, CArchive::store, 4096);
        WriteFloatHeader(ar);
        WriteAllTraceSamples(ar);
        WriteFloatTailAll(ar);
        ar.Close();
        out.Flush();
        out.Close();
    } catch (const std::exception& e) {
        std::remove(temp.c_str());
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(), e.what());
        return false;
    }
    SetRewritePath(temp);
    SetModifiedFlag(false);
    DocShell().PostRewriteFile(this, path, temp);
    return true;
}
