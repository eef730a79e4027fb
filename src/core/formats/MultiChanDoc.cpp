/*
 * Opens a recording through a Neuroshare shared library and presents its analog entities as
 * traces. Opening sorts the entities into index and description lists, sets the trace count and
 * length from the analog list, then looks for a segment and trigger pair that marks sweeps; each
 * step relies on what the one before stored. Samples are fetched later, for the cache or for
 * writing out, through ReadAnalog, and are multiplied by the per-trace pre-scale factor found at
 * open. The library object has to stay alive with its file open for as long as samples are wanted.
 * Failures after loading begins go through one routine that drops the library and empties the
 * lists.
 */
#include "formats/MultiChanDoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

std::string NeuroshareLibraryPath;

namespace {

constexpr char kMcdLogStart[] = "MultiChannel Systems - Neuroshare file information\r\n";

// N comes from the array type, so the field's own size goes along as the length limit. This works
// on the fixed char arrays of the records, not on a char pointer.
template <std::size_t N> std::string NsText(const char (&field)[N])
{
    return skm::Latin1ToUtf8(GetZeroEndedString(reinterpret_cast<const std::uint8_t*>(field), N));
}

// A filter type or probe text whose first four bytes are zero reads "not available".
template <std::size_t N> std::string NsTextOrNotAvailable(const char (&field)[N])
{
    if (field[0] == 0 && field[1] == 0 && field[2] == 0 && field[3] == 0) return "not available";
    return NsText(field);
}

// Compares just as many characters as the prefix has, and case matters: "trig" matches a label
// "trigger 1" but not "Trigger 1".
bool NsLabelBegins(const ns::ns_ENTITYINFO& e, const char* prefix)
{
    return std::strncmp(e.szEntityLabel, prefix, std::strlen(prefix)) == 0;
}

} // namespace

std::string cMultiChanInfo::GetPreScaleNote() const
{
    return m_PreScale ? "NOTE: some traces have pre-scale gain applied. Check Traces: Information for details." : "";
}

std::string cMultiChanInfo::GetTriggerNote() const
{
    return m_Triggered ? "Data are triggered: marker in event channel a" : "Data are continuous";
}

// A factor of 1 leaves samples unchanged, so entries that ReadAnalogInfo does not reach are
// neutral. The log starts with its heading, and the entity steps append to it.
CMultiChanDoc::CMultiChanDoc() : m_LoadLog(kMcdLogStart) { m_PreScale.fill(1.0f); }

CMultiChanDoc::~CMultiChanDoc() = default;

// The result is never null: a library that failed to load comes back as an object whose IsLoaded()
// is false. OnOpenDocument needs no separate test, because OpenFile returns false on such an
// object.
std::unique_ptr<NsFileLibrary> CMultiChanDoc::LoadLibrary()
{
    if (NeuroshareLibraryPath.empty()) {
        FileDialogSpec spec;
        spec.title = "Choose the Neuroshare library that reads this recording";
        spec.filter = "Neuroshare library (*.so)|*.so|all files|*.*||";
        spec.defaultExt = "so";
        const auto chosen = Host().ChooseOpenFiles(spec);
        // Cancelling the dialog leaves the path empty. The constructor below turns an empty path
        // down, so cancelling ends in the same message as a failed load.
        if (chosen && !chosen->empty()) NeuroshareLibraryPath = chosen->front();
    }
    auto lib = std::make_unique<NsFileLibrary>(NeuroshareLibraryPath);
    if (!lib->IsLoaded()) {
        const std::string name = NeuroshareLibraryPath.empty() ? "(no Neuroshare library chosen)" : NeuroshareLibraryPath;
        Host().MessageBox(StrFormat("Unable to open\n%s", name.c_str()) +
                              (lib->GetLoadError().empty() ? std::string() : "\n" + lib->GetLoadError()),
                          MB_ICONWARNING, "ERRRO");
        NeuroshareLibraryPath.clear();   // the next open asks again
    }
    return lib;
}

// Undoes a partly finished open and returns the result of FailOpen, so that callers can return it
// directly. Resetting the library destroys the NsFileLibrary, which closes the file before the
// module is unloaded.
bool CMultiChanDoc::FailMultiChanOpen()
{
    m_pLibrary.reset();
    m_Analog.clear();
    m_Segment.clear();
    m_Event.clear();
    m_AnalogInfo.clear();
    m_SegmentInfo.clear();
    m_EventInfo.clear();
    ResetAllEventChans();
    SetEpisodic(0);
    return FailOpen();
}

bool CMultiChanDoc::OnOpenDocument(const std::string& path)
{
    // Nothing has been loaded at this point, so a plain return is enough; later failures have to
    // go through FailMultiChanOpen.
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    m_pLibrary = LoadLibrary();
    if (!m_pLibrary->OpenFile(path)) {
        MessageBoxF(MB_OK, "I am unable to open:\n%s", path.c_str());
        return FailMultiChanOpen();
    }
    NsFileLibrary& lib = *m_pLibrary;
    ns::ns_LIBRARYINFO libInfo{};
    lib.ns_GetLibraryInfo(&libInfo, sizeof libInfo);
    ns::ns_FILEINFO info{};
    if (lib.ns_GetFileInfo(lib.GetFile(), &info, sizeof info) != ns::ns_OK) {
        Host().MessageBox("There was an error loading the file information!");
        return FailMultiChanOpen();
    }
    m_EntityCount = info.dwEntityCount;
    // Written as a negated "greater than" so that NaN is refused along with zero and negative
    // values; isfinite then catches infinity.
    if (!(info.dTimeStampResolution > 0.0) || !std::isfinite(info.dTimeStampResolution)) {
        MessageBoxF(MB_ICONERROR, "The recording gives a time-stamp resolution of %g s; it cannot be shown.",
                    info.dTimeStampResolution);
        return FailMultiChanOpen();
    }
    // The library gives seconds and the document is handed a thousand times that, in milliseconds:
    // 0.00004 s becomes 0.04.
    SetSampleInterval(info.dTimeStampResolution * 1000.0);
    m_AppName = NsText(info.szAppName);
    // Day comes before month and nothing is padded with zeros, so 5 March 2009 at 09:07:02 reads
    // "5/3/2009  9:7:2".
    m_CreationDate = StrFormat("%lu/%lu/%lu  %lu:%lu:%lu", (unsigned long)info.dwTime_Day,
                               (unsigned long)info.dwTime_Month, (unsigned long)info.dwTime_Year,
                               (unsigned long)info.dwTime_Hour, (unsigned long)info.dwTime_Min,
                               (unsigned long)info.dwTime_Sec);
    SetFileComment(NsText(info.szFileComment));

    // ReadEntities guarantees at least one analog entity on success. ReadAnalogInfo and FindSweeps
    // both call front() on that list, so they must not run before it or after it has failed.
    if (!ReadEntities()) return FailMultiChanOpen();
    if (!ReadAnalogInfo()) return FailMultiChanOpen();
    SetEpisodic(0);
    if (!FindSweeps()) return FailMultiChanOpen();

    ReadHeaderIfWanted();
    StartCache();
    if (IsEpisodic()) GetEventChan(0)->SetLocked(true);
    if (!RunDetailsUnlessQuiet()) return FailMultiChanOpen();
    SetModifiedFlag(false);
    return EndOpen();
}

// Goes through the entities in file order and keeps two parallel lists per kind: the entity's
// index, needed for later library calls, and its description. The two must stay the same length
// and order, since one position is used for both.
bool CMultiChanDoc::ReadEntities()
{
    NsFileLibrary& lib = *m_pLibrary;
    // A damaged entity count ends at the first entity the library refuses.
    for (std::uint32_t e = 0; e < m_EntityCount; ++e) {
        ns::ns_ENTITYINFO info{};
        if (lib.ns_GetEntityInfo(lib.GetFile(), e, &info, sizeof info) != ns::ns_OK) {
            Host().MessageBox("There was an error loading the entity information!");
            return false;
        }
        switch (info.dwEntityType) {
        case ns::ns_ENTITY_EVENT:
            m_Event.push_back(e);
            m_EventInfo.push_back(info);
            break;
        case ns::ns_ENTITY_ANALOG:
            m_Analog.push_back(e);
            m_AnalogInfo.push_back(info);
            break;
        case ns::ns_ENTITY_SEGMENT:
            m_Segment.push_back(e);
            m_SegmentInfo.push_back(info);
            break;
        case ns::ns_ENTITY_UNKNOWN:
        case ns::ns_ENTITY_NEURALEVENT:
            break;   // not shown
        // A type number outside the five known ones stops the load, whereas the unknown and neural
        // event types are merely passed over.
        default:
            Host().MessageBox("Encountered unknonw entity in file. Sorry, Skelmora cannot read this file.", MB_ICONERROR);
            return false;
        }
    }
    if (m_Analog.empty()) {
        Host().MessageBox("There are no data traces in this file. Abandoning load.", MB_ICONERROR);
        return false;
    }
    // The total includes entities that were passed over, so the three counts may add up to less:
    // 70 entities with 60 analog, 4 segment and 2 event leave 4 unlisted. It is logged before the
    // cut below, so a file with 150 analog entities logs 150 although 128 are kept.
    m_LoadLog += StrFormat("The file has %d entities:\r\n\tAnalog\t%d\r\n\tSegment\t%d\r\n\tEvent\t%d\r\n",
                           int(m_EntityCount), int(m_Analog.size()), int(m_Segment.size()), int(m_Event.size()));
    if (m_Analog.size() > std::size_t(kMaxTraces)) {
        MessageBoxF(MB_OK,
                    "There are %d traces in this recording.\r\nSkelmora can only handle the first 128, the rest will "
                    "be discarded.",
                    int(m_Analog.size()));
        // Both lists are cut together because trace t uses position t in each.
        m_Analog.resize(kMaxTraces);
        m_AnalogInfo.resize(kMaxTraces);
    }
    return true;
}

bool CMultiChanDoc::ReadAnalogInfo()
{
    NsFileLibrary& lib = *m_pLibrary;
    const int traces = int(m_Analog.size());
    SetNumTraces(traces);
    // The first trace sets the length that the others must match, since the document is given a
    // single sample count for all of them.
    const std::uint32_t items = m_AnalogInfo.front().dwItemCount;
    for (int t = 0; t < traces; ++t) {
        const ns::ns_ENTITYINFO& e = m_AnalogInfo[std::size_t(t)];
        SetTraceInfo(t, NsText(e.szEntityLabel));
        if (e.dwItemCount != items) {
            Host().MessageBox("Skelmora cannot handle files with analog traces of different lengths. Aborting.",
                              MB_ICONERROR);
            return false;
        }
        ns::ns_ANALOGINFO a{};
        if (lib.ns_GetAnalogInfo(lib.GetFile(), m_Analog[std::size_t(t)], &a, sizeof a) != ns::ns_OK) {
            Host().MessageBox("There was an error loading the analog information!");
            return false;
        }
        // The two tests add up. A range of 5 keeps factor 1, a range of 0.2 gives 1,000, and a
        // range of 0.0009 passes both and gives 1,000,000. A range of exactly 1 is not scaled. The
        // factor is applied to samples in FillCacheBlock and WriteTraceSamples, while the minimum
        // and maximum in the text below stay as the library gave them.
        float scale = 1.0f;
        const double range = a.dMaxVal - a.dMinVal;
        if (range < 1.0) scale *= 1000.0f;
        if (range < 0.001) scale *= 1000.0f;
        m_PreScale[std::size_t(t)] = scale;
        std::string text = StrFormat("Units: %s\r\n", NsText(a.szUnits).c_str());
        text += StrFormat("Min = %f, Max = %f\r\n", a.dMinVal, a.dMaxVal);
        text += StrFormat("Skelmora pre-scale factor = %f\r\n", double(scale));
        text += StrFormat("Resolution: %f\r\n", a.dResolution);
        text += StrFormat("Location: X = %f, Y = %f, Z = %f, user = %f\r\n", a.dLocationX, a.dLocationY, a.dLocationZ,
                          a.dLocationUser);
        text += StrFormat("High frequency filter: corner = %f, order = %d, type = %s\r\n", a.dHighFreqCorner,
                          int(a.dwHighFreqOrder), NsTextOrNotAvailable(a.szHighFilterType).c_str());
        text += StrFormat("Low frequency filter: corner = %f, order = %d, type = %s\r\n", a.dLowFreqCorner,
                          int(a.dwLowFreqOrder), NsTextOrNotAvailable(a.szLowFilterType).c_str());
        text += StrFormat("Probe information:\r\n%s\r\n", NsTextOrNotAvailable(a.szProbeInfo).c_str());
        SetTraceText(t, text);
        SetTraceFlag(t, 1);
    }
    // Samples beyond the document's limit are left out here, and later reads take their length
    // from this value. FindSweeps also compares sweep starts with it, so it must be set first.
    SetNumSamples(std::min<std::int64_t>(items, kMaxSamplesPerTrace));
    return true;
}

// Decides whether the recording consists of sweeps. It needs a segment entity labelled exactly
// like the first analog entity, plus an event entity whose label begins with "trig", which has as
// many items as that segment and holds word events. If one of these is missing the recording stays
// continuous, which still counts as success; false is returned only when a library call fails.
bool CMultiChanDoc::FindSweeps()
{
    NsFileLibrary& lib = *m_pLibrary;
    const std::string first = NsText(m_AnalogInfo.front().szEntityLabel);
    std::size_t seg = 0;
    while (seg < m_Segment.size() && NsText(m_SegmentInfo[seg].szEntityLabel) != first) ++seg;
    if (seg == m_Segment.size()) {
        CountHiddenEntities(false);
        return true;
    }
    ns::ns_SEGMENTINFO s{};
    if (lib.ns_GetSegmentInfo(lib.GetFile(), m_Segment[seg], &s, sizeof s) != ns::ns_OK) {
        Host().MessageBox("There was an error loading the analog information!");
        return false;
    }
    // The segment's largest sample count serves as the length of every sweep.
    const std::uint32_t sweep = s.dwMaxSampleCount;
    std::size_t trig = 0;
    // Equal item counts mean one trigger per sweep: for a segment of 20 items, a "trig" entity
    // with 35 items is passed over and one with 20 is taken. The first match is used, and its
    // event type is checked afterwards without trying further candidates.
    while (trig < m_Event.size() &&
           !(NsLabelBegins(m_EventInfo[trig], "trig") && m_EventInfo[trig].dwItemCount == m_SegmentInfo[seg].dwItemCount))
        ++trig;
    bool sweeps = false;
    if (trig < m_Event.size()) {
        ns::ns_EVENTINFO ev{};
        if (lib.ns_GetEventInfo(lib.GetFile(), m_Event[trig], &ev, sizeof ev) != ns::ns_OK) {
            Host().MessageBox("There was an error loading the event information!", MB_ICONERROR);
            return false;
        }
        sweeps = ev.dwEventType == ns::ns_EVENT_WORD;
    }
    if (sweeps) {
        const std::uint32_t items = m_EventInfo[trig].dwItemCount;
        const std::int64_t samples = GetNumSamples(0);
        // Events are gathered here and handed over after the loop, so a read error halfway adds
        // none of them to channel a.
        std::vector<std::unique_ptr<CEventSK>> events;
        for (std::uint32_t k = 0; k < items; ++k) {
            double stamp = 0.0;
            // A word event carries 16 bits, hence two bytes. The value itself is not used; the
            // time stamp is what the marker keeps.
            std::uint8_t data[2] = {0, 0};
            std::uint32_t got = 0;
            if (lib.ns_GetEventData(lib.GetFile(), m_Event[trig], k, &stamp, data, 2, &got) != ns::ns_OK) {
                Host().MessageBox("There was an error loading the trigger event data!", MB_ICONERROR);
                return false;
            }
            // Sweeps lie end to end in the trace, so the position comes from the sweep number and
            // not from the stamp. With sweeps of 1,000 samples, triggers 0, 1 and 2 start at 0,
            // 1,000 and 2,000; in a trace of 2,000 samples the third is dropped. The product is
            // formed in 64 bits so that large counts do not wrap.
            const std::int64_t start = std::int64_t(k) * std::int64_t(sweep);
            if (start >= samples) break;   // a sweep that starts past the data marks nothing
            // The marker is one sample wide. The stamp is also written out as its label, with six
            // decimals: 1.5 reads "1.500000".
            auto e = std::make_unique<CEventSK>(int(start), int(start + 1), float(stamp), 0, COLORREF(0));
            e->SetLabel(StrFormat("%lf", stamp));
            events.push_back(std::move(e));
        }
        GetEventChan(0)->AddEvents(std::move(events));
        SetEpisodic(1);   // locks channel a
    }
    CountHiddenEntities(sweeps);
    return true;
}

// Logs by label prefix what the file holds but the traces do not show. An entity whose label
// matches none of the prefixes is not mentioned.
void CMultiChanDoc::CountHiddenEntities(bool sweeps)
{
    int spikes = 0, digitalSegments = 0, digitalEvents = 0, triggers = 0;
    for (const ns::ns_ENTITYINFO& e : m_SegmentInfo) {
        spikes += NsLabelBegins(e, "spks") ? 1 : 0;
        digitalSegments += NsLabelBegins(e, "digi") ? 1 : 0;
    }
    for (const ns::ns_ENTITYINFO& e : m_EventInfo) {
        digitalEvents += NsLabelBegins(e, "digi") ? 1 : 0;
        triggers += NsLabelBegins(e, "trig") ? 1 : 0;
    }
    // The trigger entity that supplied the sweeps is in use, so it is not reported: of three
    // "trig" entities, two are listed. If it was the only find, the sum below is zero and nothing
    // is logged.
    if (sweeps && triggers > 0) --triggers;
    if (spikes + digitalSegments + digitalEvents + triggers == 0) return;
    m_LoadLog += "The following were found but cannot be displayed in this version of Skelmora\r\n";
    if (spikes > 0) m_LoadLog += StrFormat("\tspike segment entities\t%d\r\n", spikes);
    if (digitalSegments > 0) m_LoadLog += StrFormat("\tdigital segment entities\t%d\r\n", digitalSegments);
    if (digitalEvents > 0) m_LoadLog += StrFormat("\tdigital event entities\t%d\r\n", digitalEvents);
    if (triggers > 0) m_LoadLog += StrFormat("\ttrigger event entities (not sweep triggers)\t%d\r\n", triggers);
}

// Turns a trace number into the library's entity index and reads into the caller's buffer, which
// must hold count doubles. CheckForGaps passes null for out because it wants just the contiguous
// count. That count is handed back even when the read fails, so check the result first.
bool CMultiChanDoc::ReadAnalog(int t, std::uint32_t start, std::uint32_t count, std::uint32_t* contiguous, double* out)
{
    if (!m_pLibrary || !m_pLibrary->IsFileOpen() || t < 0 || std::size_t(t) >= m_Analog.size()) return false;
    std::uint32_t cont = 0;
    const ns::ns_RESULT r = m_pLibrary->ns_GetAnalogData(m_pLibrary->GetFile(), m_Analog[std::size_t(t)], start, count,
                                                         &cont, out);
    if (contiguous) *contiguous = cont;
    return r == ns::ns_OK;
}

void CMultiChanDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    // The library delivers doubles while cache rows hold floats, so each trace passes through this
    // buffer and is scaled on the way.
    m_Buffer.assign(std::size_t(range.count), 0.0);
    for (int t = 0; t < GetNumTraces(); ++t) {
        if (!ReadAnalog(t, std::uint32_t(range.start), std::uint32_t(range.count), nullptr, m_Buffer.data())) {
            // Rows from this one on are unread: nothing the library may have half-written is shown.
            for (int u = t; u < GetNumTraces(); ++u) MarkRowUnread(u);
            NoteSampleReadFailure("the library could not read the analog data.");
            Host().MessageBox("There was an error loading the analog data!");
            // Rows filled before the failure are kept, and the block is still finished by
            // EndCacheBlock below.
            break;
        }
        float* row = CacheRow(t);
        const float scale = m_PreScale[std::size_t(t)];
        for (int i = 0; i < range.count; ++i) row[i] = float(m_Buffer[std::size_t(i)]) * scale;
    }
    EndCacheBlock();   // divides by the experimental gains
}

void CMultiChanDoc::WriteAllTraceSamples(CArchive& ar)
{
    for (int t = 0; t < GetNumTraces(); ++t) WriteTraceSamples(ar, t);
}

// Reads straight from the library instead of the cache, so it has to repeat the cache's
// arithmetic: pre-scale first, then division by the gain. A sample of 0.00002 with factor
// 1,000,000 becomes 20, and a gain of 2 makes it 10. Any change to the scaling in FillCacheBlock
// belongs here too.
void CMultiChanDoc::WriteTraceSamples(CArchive& ar, int t)
{
    const std::int64_t n = GetNumSamples(0);
    std::vector<double> block(kCacheBlockSize);
    std::vector<float> out(kCacheBlockSize);
    const float scale = m_PreScale[std::size_t(t)];
    const double gain = GetTraceGainD(t);   // as the cache divides by it
    for (std::int64_t start = 0; start < n; start += kCacheBlockSize) {
        // The last block may be shorter; the count then limits the read, the conversion and the
        // write alike.
        const int count = int(std::min<std::int64_t>(kCacheBlockSize, n - start));
        std::fill_n(block.begin(), count, 0.0);
        if (!ReadAnalog(t, std::uint32_t(start), std::uint32_t(count), nullptr, block.data())) {
            // The loop carries on after a failed block, so the output keeps its full length and
            // later samples stay at their proper positions.
            NoteSampleReadFailure("the library could not read the analog data.");
            Host().MessageBox("There was an error loading the analog data!");
            std::fill_n(block.begin(), count, 0.0);   // a failed block is written as zeros, never as stale values
        }
        for (int i = 0; i < count; ++i) out[std::size_t(i)] = float(block[std::size_t(i)]) * scale;
        if (gain != 1.0)
            for (int i = 0; i < count; ++i) out[std::size_t(i)] = float(double(out[std::size_t(i)]) / gain);
        ar.Write(out.data(), std::size_t(count) * sizeof(float));
    }
}

std::unique_ptr<cFileDetails> CMultiChanDoc::MakeFileDetails()
{
    auto d = std::make_unique<cMultiChanInfo>();
    FillFileDetails(*d);
    d->m_LoadLog = m_LoadLog;
    d->m_CreationDate = m_CreationDate;
    d->m_CreatingApplication = m_AppName;
    // Factors are 1, 1,000 or 1,000,000, so the small tolerance separates scaled traces from
    // unscaled ones. One scaled trace is enough to show the note.
    for (int t = 0; t < GetNumTraces(); ++t)
        if (std::fabs(double(m_PreScale[std::size_t(t)]) - 1.0) >= 1e-7) d->m_PreScale = true;
    d->m_Triggered = IsEpisodic() != 0;
    return d;
}

void CMultiChanDoc::OnFileInfo()
{
    std::unique_ptr<cFileDetails> d = MakeFileDetails();
    AskUser(*d);
    // The aborted state is set before it is tested below, so cancelling an open skips the gap
    // check even if its box was ticked. A cancel counts as aborting only when the dialog offered
    // one.
    SetOpenAborted(d->m_Cancelled && d->m_ShowCancel);
    QuietOpen = d->m_NoShowAgain ? 1 : 0;
    // MakeFileDetails returns the base type, and the gap request exists only in cMultiChanInfo.
    const auto* info = dynamic_cast<const cMultiChanInfo*>(d.get());
    if (info && info->m_CheckForGaps && !IsOpenAborted()) CheckForGaps();
}

// Asks the library, for each trace, how many samples from the start follow one another without a
// break. With 10,000 samples, an answer of 6,000 means a gap. The first trace with a gap ends the
// check, so one message covers the whole recording.
void CMultiChanDoc::CheckForGaps()
{
    if (!m_pLibrary || !m_pLibrary->IsFileOpen()) return;
    for (int t = 0; t < GetNumTraces(); ++t) {
        ns::ns_ENTITYINFO e{};
        m_pLibrary->ns_GetEntityInfo(m_pLibrary->GetFile(), m_Analog[std::size_t(t)], &e, sizeof e);
        std::uint32_t contiguous = 0;
        if (!ReadAnalog(t, 0, std::uint32_t(GetNumSamples(0)), &contiguous, nullptr)) {
            Host().MessageBox("There was an error loading the analog data!");
            return;
        }
        if (std::int64_t(contiguous) != GetNumSamples(0)) {
            Host().MessageBox("Some data traces have gaps in the recording. All gaps in mcd files are concatenated in "
                              "this version of Skelmora.",
                              MB_ICONWARNING);
            return;
        }
    }
    Host().MessageBox("There are no gaps in the recording.", MB_ICONWARNING);
}
