// CDataDoc: the side-car header ".skmr-hdr" that keeps the settings of a foreign data file beside it
// (older program versions wrote ".skm", which is still read).
//
// Layout (version 48): u16 version, comment, history, matrix rows, columns, fill order, starting cell,
// rows x columns cells, display start and end, 128 trace entries, the view fields of the native
// tail, markers, annotations, 999 event channels, 128 experimental gains, the scale-bar section and
// "guard string". Older headers lack fields by the same version gates as the native tail.
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/DocTailSettings.h"
#include "doc/FloatDoc.h"
#include "doc/NativeFileHeader.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

constexpr const char* kHeaderExtension = ".skmr-hdr";
constexpr const char* kOldHeaderExtension = ".skm";

void StoreMatrix(CArchive& ar, const cNativeTailSettings& s)
{
    ar << std::int32_t(s.m_MatrixRows) << std::int32_t(s.m_MatrixCols) << std::int32_t(s.m_MatrixFillOrder)
       << std::int32_t(s.m_MatrixStartCell);
    const std::size_t n = std::size_t(std::max(s.m_MatrixRows, 0)) * std::size_t(std::max(s.m_MatrixCols, 0));
    for (std::size_t i = 0; i < n; ++i)
        ar << std::int32_t(i < s.m_MatrixCells.size() ? s.m_MatrixCells[i] : -1);
}

void LoadMatrix(CArchive& ar, cNativeTailSettings& s)
{
    const int rows = ar.Get<std::int32_t>(), cols = ar.Get<std::int32_t>();
    const int fill = ar.Get<std::int32_t>(), start = ar.Get<std::int32_t>();
    if (rows < 1 || rows > cNativeTailSettings::kMaxMatrixSide || cols < 1 || cols > cNativeTailSettings::kMaxMatrixSide)
        throw CArchiveException(CArchiveException::badCount,
            DamagedFileText(ar.GetFile().GetFilePath()) +
            StrFormat("its trace matrix has %d x %d cells; rows and columns must lie between 1 and %d.", rows, cols,
                      cNativeTailSettings::kMaxMatrixSide));
    const std::size_t n = std::size_t(rows) * std::size_t(cols);
    ar.CheckAvailable(n, 4);
    std::vector<int> cells(n);
    for (int& c : cells)
        c = ar.Get<std::int32_t>();
    s.m_MatrixRows = rows;
    s.m_MatrixCols = cols;
    s.m_MatrixFillOrder = fill;
    s.m_MatrixStartCell = start;
    s.m_MatrixCells = std::move(cells);
}

}  // namespace

bool CDataDoc::WriteHeaderFile(bool window)
{
    const std::string path = RenamePathExtension(m_DataFilePath, kHeaderExtension);
    // One save of a recording at a time (another window, another instance of the program), and the
    // header only beside the recording it describes.
    CSaveLock lock(m_DataFilePath);
    if (!lock.Held()) {
        MessageBoxF(MB_ICONEXCLAMATION, kSaveLockedText, path.c_str(), lock.Why().c_str());
        return false;
    }
    if (const cFileChange change = DescribeDataFileChange(); !change.empty()) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "Couldn't save %s: it keeps the events, comment and display settings of %s, and %s since it "
                    "was opened here, so they %s to the recording now there.\nNothing was written and your changes "
                    "are kept here: save the events with Event edit > File > Save, or put the recording back as it "
                    "was (from a copy) and save again.",
                    path.c_str(), m_DataFilePath.c_str(), change.what.c_str(),
                    change.uncertain ? "may not belong" : "would not belong");
        return false;
    }
    GetDisplaySettingsFromView();
    const bool written = WriteWholeFile(path, [&](CArchive& ar) {
        cNativeTailSettings s = GetDocTailSettings(*this);
        s.m_ExpandContractFocus = ExpandContractFocus;
        const double start = m_Display.m_StartTime, end = m_Display.m_EndTime;

        ar << std::uint16_t(kCurrentFileVersion);
        ar.WriteString(s.m_Comment);
        ar.WriteString(s.m_History);
        StoreMatrix(ar, s);
        if (window)
            ar << 0.0 << (end - start);
        else
            ar << start << end;
        s.SerializeEntries(ar, kCurrentFileVersion, 0);
        s.SerializeViewFields(ar, kCurrentFileVersion);

        if (!window) {
            WriteMarkers(ar);
            WriteAnnotations(ar);
        } else {
            WriteWindowedAddIns(*this, ar, start, end);
        }
        StoreEventChans(*this, ar, kCurrentFileVersion, window, TimeToSampleTrunc(start), TimeToSampleTrunc(end));
        for (int t = 0; t < kMaxTraces; ++t)
            ar << m_Gains[t];
        SerializeScaleBars(ar);
        ar.WriteString("guard string");
    });
    if (!written)
        return false;
    SetModifiedFlag(false);
    return true;
}

bool CDataDoc::ReadHeaderFile()
{
    std::string path = RenamePathExtension(m_DataFilePath, kHeaderExtension);
    {
        CFile probe;
        if (!probe.Open(path, CFile::modeRead | CFile::typeBinary)) {
            path = RenamePathExtension(m_DataFilePath, kOldHeaderExtension);
            if (!probe.Open(path, CFile::modeRead | CFile::typeBinary))
                return false;
        }
    }
    // The header is read into a scratch document of the same shape first: a damaged one is reported
    // and leaves this document as the reader made it, so the recording still opens.
    try {
        CFloatDoc scratch;
        scratch.SetNumTraces(m_NumTraces);
        for (int t = 0; t < m_NumTraces; ++t)
            scratch.SetTraceSegments(t, m_Segments[t]);
        scratch.SetSampleInterval(m_SampleInterval);
        scratch.SetDataFilePath(m_DataFilePath);
        // The trial read changes no program setting and says nothing: the real read below does.
        struct cTrialScope {
            int focus = ExpandContractFocus;
            IHost* host = SetHost(nullptr);
            ~cTrialScope()
            {
                ExpandContractFocus = focus;
                SetHost(host);
            }
        } trial;
        scratch.LoadHeaderFile(path);
    } catch (const CFileException&) {
        // The system failed a read (or the open) of the header: it may be whole, and a save would
        // replace it with less. The open stops, with the system's reason.
        throw;
    } catch (const std::exception& e) {
        Host().MessageBox("The settings file \"" + path + "\" is damaged and was ignored (" + e.what() +
                          "). The recording is opened without its settings.",
                          MB_ICONWARNING);
        return false;
    }
    LoadHeaderFile(path);
    return true;
}

void CDataDoc::LoadHeaderFile(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        throw CFileException(CFileException::fileNotFound, path, "it could not be opened");
    CArchive ar(file, CArchive::load, 4096);
    const int v = ar.Get<std::int16_t>();
    struct cVersionScope {
        CArchive& ar;
        ~cVersionScope() { ar.SetLoadVersion(-1); }
    } scope{ar};
    ar.SetLoadVersion(v);
    CheckFileVersion(v);
    SetFileVersion(std::uint16_t(v));

    cNativeTailSettings s = GetDocTailSettings(*this);
    s.m_Comment = ar.ReadString();
    if (v >= 38)
        s.m_History = ar.ReadString();
    if (v >= 39)
        LoadMatrix(ar, s);
    else
        s.m_MatrixCells = cNativeTailSettings::DefaultMatrixCells(s.m_MatrixRows, s.m_MatrixCols, m_NumTraces);
    if (v < 18)
        m_InitialSpanExponent = ar.Get<std::int32_t>();
    s.m_DisplayStart = ar.Get<double>();
    if (v >= 18)
        s.m_DisplayEnd = ar.Get<double>();
    s.SerializeEntries(ar, v, 0);
    s.SerializeViewFields(ar, v);
    ApplyDocTailSettings(*this, s);
    if (s.m_ExpandContractFocus)
        ExpandContractFocus = *s.m_ExpandContractFocus;
    if (s.m_ChannelDisplayMeasure)
        SetAllEventChanNumericDisplay(*s.m_ChannelDisplayMeasure);

    DeleteAllMarkers();
    SerializeMarkers(ar);
    DeleteAllAnnotations();
    SerializeAnnotations(ar);
    ResetAllEventChans();
    m_EventChans.SerializeEventChannels(ar);
    if (v >= 10) {
        const int n = v >= 30 ? kMaxTraces : 16;
        for (int t = 0; t < n; ++t)
            m_Gains[t] = ar.Get<double>();
        // Blocks cached before were divided by the format's gains: they are read again.
        InvalidateCache();
    }
    if (v >= 40)
        SerializeScaleBars(ar);
    (void)ar.ReadString();   // "guard string"
    ar.Close();
    file.Close();
}
