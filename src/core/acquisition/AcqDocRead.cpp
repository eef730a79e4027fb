// CAcqDoc: reading a recording file (both layouts), the cache refills of every interface kind and
// the details of File > Info.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "app/Globals.h"
#include "doc/EventChan.h"
#include "formats/DtxDoc.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

namespace {

// Opens a recording from disk, supplies its samples to the display cache as trace values, and
// gathers the details shown about it. OnOpenDocument drives the opening: ReadRecording takes the
// sound or the board layout apart and sets the data start, frame size, converter and gains, on
// which FillCacheBlock later relies for every block. Samples are skipped while parsing and read
// only when a block is refilled. A board recording that lacks its trailer still opens, and
// ScaleTracesToRecording then derives its axes from the values. FillCacheBlock also serves
// recording windows, so it reads under the lock shared with the storage thread.
constexpr std::uint64_t kWaveHeaderBytes = 44;

}   // namespace

std::array<int*, 10> CAcqDoc::SoundDisplaySwitches(CViewDisplaySettings& d)
{
    // The result points into d, which must outlive it. The order is that of the file, so moving an
    // entry would give stored values to the wrong settings.
    return {&d.m_bShowEvents,
            &d.m_bShowEventChanLabels,
            &d.m_bShowMarkers,
            &d.m_bShowScaleBars,
            &d.m_bShowTraceAnnotations,
            &d.m_bShowTraceLabels,
            &d.m_ScrollPercent,
            &d.m_bShowGrid,
            &d.m_bShowAxes,
            &d.m_bShowSlider};
}

bool CAcqDoc::CheckFileVersion(std::uint16_t v) const
{
    if (std::int16_t(v) > std::int16_t(kCurrentFileVersion) || v < kOldestRecFileVersion) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "Problem: file version read as %d, which is not on recognised list for this type.", int(v));
        return false;
    }
    return true;
}

bool CAcqDoc::CheckRecordingVersion(std::uint16_t v) const
{
    // Older versions pass; 0 and anything above this document's own version are refused.
    if (v > m_wRecFileVersion || v == 0) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "Problem: recording file version read as %d, which is not on recognised list for this type.",
                    int(v));
        return false;
    }
    return true;
}

bool CAcqDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!HasExtension(path, ".skmr-rec")) {
        Host().MessageBox("You must select a .skmr-rec file", MB_ICONERROR);
        return FailOpen();
    }
    if (!OpenDataFile(path)) {
        Host().MessageBox("Failed to open file.");
        return FailOpen();
    }
    // The constructor set this flag, and FillCacheBlock returns at once while it stands, so it is
    // cleared before the cache starts.
    SetNoData(false);
    if (!ReadArchivePass([this](CArchive& ar) { return ReadRecording(ar); })) return FailOpen();
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    StartCache();
    // The scaling reads converted samples back, so it waits until the layout, the gains and the
    // cache are in place.
    if (m_bScaleToData) ScaleTracesToRecording();
    // Cleared so that a later opening with this object does not scale a complete recording.
    m_bScaleToData = false;
    UpdateAllViews(0);
    SetEpisodic(GetNumEvents(0) > 0 ? 1 : 0);
    // This comes after the steps that set ranges and display state, so that opening a file does
    // not count as an edit.
    SetModifiedFlag(false);
    return EndOpen();
}

bool CAcqDoc::ReadRecording(CArchive& ar)
{
    const auto version = ar.Get<std::uint16_t>();
    if (!CheckFileVersion(version)) return false;
    SetFileVersion(version);
    // ReadBoardTrailer takes the version back from the archive to load the event channels.
    ar.SetLoadVersion(version);
    m_wRecFileVersionRead = ar.Get<std::uint16_t>();
    if (!CheckRecordingVersion(m_wRecFileVersionRead)) return false;
    const auto kind = ar.Get<std::uint32_t>();
    m_eInterface = AcqInterface(kind);
    CFile& file = GetDataFile();

    if (kind == eIfMicrophone) {
        // The archive buffers what it reads. It is flushed before each direct seek, or the next
        // Get would return bytes from the old position.
        ar.Flush();
        // In a 44-byte WAVE header the channel count is at offset 22 and the sample rate follows
        // at 24. The two values skipped after that are the byte rate and the block size, which
        // bring the reading to the bit depth at 34.
        file.Seek(22, CFile::begin);
        const int channels = ar.Get<std::uint16_t>();
        const std::uint32_t rate = ar.Get<std::uint32_t>();
        (void)ar.Get<std::uint32_t>();
        (void)ar.Get<std::uint16_t>();
        const int bits = ar.Get<std::uint16_t>();
        ar.Flush();
        // Offset 40 holds the size of the PCM data in bytes.
        file.Seek(40, CFile::begin);
        const std::uint32_t dataBytes = ar.Get<std::uint32_t>();
        // Beyond refusing unknown formats, this keeps the frame size at 1 to 4 bytes, so the
        // division for the sample count below cannot be by zero.
        if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0) {
            MessageBoxF(MB_ICONERROR,
                        "The sound recording %s gives %d channels of %d bits at %u Hz; it cannot be read.",
                        file.GetFilePath().c_str(), channels, bits, rate);
            return false;
        }
        SetNumTraces(channels);
        // The sound layout keeps no show flags: every trace shows.
        for (int t = 0; t < channels; ++t) SetTraceFlag(t, 1);
        SetSampleRateHz(double(rate));
        m_nBytesPerSample = std::uint16_t(bits / 8);
        m_nBytesPerFrame = channels * m_nBytesPerSample;
        m_nDataStart = kWaveHeaderBytes;
        ar.Flush();
        file.Seek(std::int64_t(kWaveHeaderBytes), CFile::begin);
        ar.CheckAvailable(dataBytes, 1);
        // A frame is one sample of every channel: 176400 bytes of 16-bit stereo make 44100 samples
        // per trace. An incomplete last frame is not counted, yet the skip below passes all data
        // bytes so that the trailer is read from its start.
        SetNumSamples(dataBytes / std::uint32_t(m_nBytesPerFrame));
        ar.Skip(dataBytes);

        (void)ar.ReadString();   // "end of data"
        SetFileComment(ar.ReadString());
        m_RecStartTime = ar.Get<std::int64_t>();
        SetDisplayStartTime(ar.Get<double>());
        SetDisplayEndTime(ar.Get<double>());
        // The trailer has no field tags, so every read here must keep the order and width of the
        // stored values; one read too many or too few shifts all that follow.
        for (int t = 0; t < channels; ++t) {
            SetTraceMax(t, ar.Get<double>());
            SetTraceMin(t, ar.Get<double>());
            SetTraceInfo(t, ar.ReadString());
            SetTraceName(t, ar.ReadString());
            SetTraceColour(t, ar.Get<std::uint32_t>());
            SetTraceLineMode(t, ar.Get<std::int32_t>());
        }
        SetDotSize(ar.Get<std::int32_t>());
        ExpandContractFocus = ar.Get<std::int32_t>();
        for (int* s : SoundDisplaySwitches(ViewDisplay())) *s = ar.Get<std::int32_t>();
        ViewDisplay().m_DataAreaFraction = ar.Get<float>();
        ViewDisplay().m_TimeUnits = ar.Get<std::int32_t>();
        SerializeMarkers(ar);
        SerializeAnnotations(ar);
        for (int c = 0; c < kMaxEventChans; ++c) GetEventChan(c)->Load(ar, version);
        (void)ar.ReadString();   // "end of file"
        return true;
    }
    // FillCacheBlock turns such kinds away too, so no samples are read with a layout that was
    // never set.
    if (kind > eIfArduino) return true;   // an unknown kind: the prefix only

    m_Header = cAcqFileHeader();
    // The prefix is already consumed, so its values are put in by hand before ReadBoardHeader
    // continues behind it.
    m_Header.m_wFileVersion = version;
    m_Header.m_wRecVersion = m_wRecFileVersionRead;
    m_Header.m_nInterface = kind;
    m_Header.ReadBoardHeader(ar);
    // The check comes before the channel count is used as an index and the frame size as a divisor
    // below.
    const std::string bad = m_Header.Check();
    if (!bad.empty()) {
        MessageBoxF(MB_ICONERROR, "The recording file %s cannot be read: %s.", file.GetFilePath().c_str(), bad.c_str());
        return false;
    }
    const cAcqFileHeader& h = m_Header;
    m_strDeviceName = h.m_strDevice;
    m_RecStartTime = h.m_Time;
    // The last two arguments are the document's own values, so this call leaves the board channel
    // count and input mode unchanged.
    SetADCConverter(h.m_fADCMax, h.m_fADCMin, h.m_nBits, h.m_nEncoding, m_nBoardADCChans, m_nAdcInputMode);
    SetNumTraces(h.m_nChannels);
    // Every trace shows unless the trailer says otherwise (a recording never completed has none).
    for (int t = 0; t < h.m_nChannels; ++t) SetTraceFlag(t, 1);
    SetSampleInterval(h.m_dInterval);
    // Gains in the file are per recorded channel, so they go straight into the packed order that
    // trace numbers index.
    for (int c = 0; c < h.m_nChannels; ++c) m_dChanGain[std::size_t(c)] = h.m_dGains[std::size_t(c)];
    m_nBytesPerSample = std::uint16_t(h.BytesPerSample());
    m_nBytesPerFrame = h.BytesPerFrame();
    m_nCountPos = h.m_nCountPos;
    m_nDataStart = h.m_nDataStart;

    // A recording whose program stopped before it was saved holds fewer frames, or no trailer: what
    // is there is shown.
    const std::uint64_t present = ar.BytesLeft() / std::uint64_t(m_nBytesPerFrame);
    // The smaller of the promised and the present count is used. With 1000 frames promised, 4
    // bytes a frame and 3002 bytes left, 750 frames are shown and the 2 odd bytes are ignored.
    const std::uint64_t frames = std::min<std::uint64_t>(h.m_nCount, present);
    SetNumSamples(std::int64_t(frames));
    ar.Skip(frames * std::uint64_t(m_nBytesPerFrame));
    // The trailer is there when its first text is: what follows the frames of a recording that was
    // never completed is nothing, or the part of a block the storage had not counted yet.
    bool trailer = frames == h.m_nCount && ar.BytesLeft() > 0;
    if (trailer) {
        try {
            trailer = ar.ReadString() == "end of data";
        } catch (const CArchiveException&) {
            // Leftover sample bytes need not form a valid string. The exception then means only
            // that no trailer exists, and the opening goes on.
            trailer = false;
        }
    }
    if (!trailer) {
        if (!QuietOpen)
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The recording %s was not completed (its program stopped while recording); its %llu "
                        "samples per trace are shown, each axis scaled to its trace's values.",
                        file.GetFilePath().c_str(), static_cast<unsigned long long>(frames));
        // Only noted here, since the archive pass is still running; OnOpenDocument does the
        // scaling later.
        m_bScaleToData = true;
        return true;
    }
    ReadBoardTrailer(ar);
    return true;
}

void CAcqDoc::ScaleTracesToRecording()
{
    const int n = GetNumSamples(0);
    if (n <= 0) return;
    // Chunks at up to 64 places spread evenly from the first frame to the last: every frame of a
    // recording of up to 262,144 frames, a sample of a longer one.
    constexpr int kChunk = 4096, kPlaces = 64;
    // The division rounds up: 10000 frames need 3 places, and anything above 64 chunks is held to
    // 64.
    const int places = std::min(kPlaces, (n + kChunk - 1) / kChunk);
    std::vector<float> values(std::size_t(std::min(n, kChunk)));
    for (int t = 0; t < GetNumTraces(); ++t) {
        // Starting from reversed infinities, the first finite value sets both limits. If none is
        // found, lo stays above hi and the trace keeps its range.
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (int p = 0; p < places; ++p) {
            // Starts are spread so that the last chunk ends at the last frame: for 10000 frames
            // they are 0, 2952 and 5904, overlapping but without a gap. A single place is handled
            // apart to avoid dividing by zero, and the product is formed in 64 bits because a long
            // recording would overflow an int.
            const int start = places == 1 ? 0 : int(std::int64_t(std::max(n - kChunk, 0)) * p / (places - 1));
            const int count = std::min(kChunk, n - start);
            ReadSamples(t, start, count, values.data());
            for (int i = 0; i < count; ++i)
                if (std::isfinite(values[std::size_t(i)])) {
                    lo = std::min(lo, values[std::size_t(i)]);
                    hi = std::max(hi, values[std::size_t(i)]);
                }
        }
        if (!(lo <= hi)) continue;
        // Values from -20 to 80 give a spare of 10 and an axis from -30 to 90.
        double spare = 0.1 * (double(hi) - double(lo));
        // A constant trace would get an axis of no height. At 50 it gets 45 to 55, and at 0 it
        // gets -1 to 1.
        if (spare <= 0.0) spare = std::max(0.1 * std::fabs(double(hi)), 1.0);
        SetTraceMax(t, double(hi) + spare);
        SetTraceMin(t, double(lo) - spare);
    }
}

// After "end of data".
void CAcqDoc::ReadBoardTrailer(CArchive& ar)
{
    const int version = ar.GetLoadVersion();
    SetFileComment(ar.ReadString());
    SetDisplayStartTime(ar.Get<double>());
    SetDisplayEndTime(ar.Get<double>());
    // The number of trace blocks is not stored here; it is the channel count already taken from
    // the header.
    for (int t = 0; t < GetNumTraces(); ++t) ReadTraceSettings(ar, t);
    (void)ar.ReadString();   // "doing markers"
    SerializeMarkers(ar);
    (void)ar.ReadString();   // "doing annotations"
    SerializeAnnotations(ar);
    (void)ar.ReadString();   // "doing events"
    for (int c = 0; c < kMaxEventChans; ++c) GetEventChan(c)->Load(ar, version);
    (void)ar.ReadString();   // "end of file"
}

// ---------------------------------------------------------------------------------------------------
// Refills

void CAcqDoc::FillCacheBlock()
{
    // Nothing has been begun at this point, so returning needs no EndCacheBlock; after a
    // successful BeginCacheBlock both ways out call it.
    if (HasNoData()) return;
    if (m_eInterface < eIfMicrophone || m_eInterface > eIfArduino) return;
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;   // every kind writes columns 0 .. count - 1
    const int traces = GetNumTraces();
    const bool refractory = m_eInterface == eIfDTRefrManual || m_eInterface == eIfDTRefrAuto;
    std::vector<std::uint8_t>& bytes = m_RefillBytes;   // kept: a refill allocates nothing
    CFile& file = RecordingFile();
    // Reads count bytes at pos under the file's lock (the storage thread may be appending).
    auto readAt = [&](std::uint64_t pos, std::size_t count) {
        bytes.resize(count);
        // Seek and Read share one file position, so the lock spans both. It is released when the
        // lambda returns, and the conversion runs without holding up the storage thread.
        const std::lock_guard lock(m_csFile);
        std::size_t got = 0;
        try {
            file.Seek(std::int64_t(pos), CFile::begin);
            // A read may deliver less than was asked, so it is repeated until the block is full or
            // the file ends.
            while (got < count) {
                const std::size_t r = file.Read(bytes.data() + got, count - got);
                if (r == 0) break;
                got += r;
            }
        } catch (const CFileException& e) {
            ShowReadError(e.what());
        }
        // The buffer is reused between refills; without this fill a short read would show bytes of
        // an earlier block.
        std::fill(bytes.begin() + std::ptrdiff_t(got), bytes.end(), std::uint8_t(0));   // what was not read
    };
    if (refractory) {
        const std::uint64_t n = std::uint64_t(GetNumSamples(0));
        for (int t = 0; t < traces; ++t) {
            // Refractory data is stored trace after trace as 4-byte floats, not in frames. With
            // 1000 samples per trace, sample 100 of trace 1 lies 4 * (1000 + 100) = 4400 bytes
            // after the data start. The values are copied without conversion.
            readAt(m_nDataStart + 4u * (std::uint64_t(t) * n + std::uint64_t(range.start)),
                   std::size_t(range.count) * 4u);
            std::memcpy(CacheRow(t), bytes.data(), std::size_t(range.count) * 4u);
        }
        EndCacheBlock();
        return;
    }
    const std::size_t frame = std::size_t(m_nBytesPerFrame);
    // The other kinds interleave their traces, so one read brings the block for all of them.
    readAt(m_nDataStart + std::uint64_t(range.start) * frame, std::size_t(range.count) * frame);
    const int bps = m_nBytesPerSample;
    const bool codes = m_eInterface == eIfDTGeneral && (m_eADCEncoding == 0 || m_eADCEncoding == 1);
    if (codes && bps == 2) UpdateCodeTable();
    for (int t = 0; t < traces; ++t) {
        float* row = CacheRow(t);
        // p starts at this trace's sample in the first frame and then advances by whole frames,
        // passing over the other traces.
        const std::uint8_t* p = bytes.data() + std::size_t(t) * std::size_t(bps);
        const int n = range.count;
        if (m_eInterface == eIfMicrophone && bps == 1) {
            // 8-bit sound is unsigned around 128, so bytes 0 to 255 become -128 to 127.
            for (int i = 0; i < n; ++i, p += frame) row[i] = float(int(*p) - 128);
        } else if (m_eInterface == eIfMicrophone) {
            for (int i = 0; i < n; ++i, p += frame) row[i] = float(GetI16LE(p));
        } else if (m_eInterface == eIfArduino) {
            // Reading 1023 becomes 5000 and reading 512 about 2502.4.
            for (int i = 0; i < n; ++i, p += frame) row[i] = float(GetU16LE(p)) * 5000.0f / 1023.0f;
        } else if (codes && bps == 2) {   // 16-bit codes: the trace's table of values
            const float* table = m_CodeTable.data() + std::size_t(t) * 65536u;
            // The raw 16 bits are the index for signed encodings as well, because UpdateCodeTable
            // applied the sign when it filled the table.
            for (int i = 0; i < n; ++i, p += frame) row[i] = table[GetU16LE(p)];
        } else if (codes) {   // wider converters, 4 bytes a sample
            const double gain = m_dChanGain[std::size_t(t)];
            for (int i = 0; i < n; ++i, p += frame) {
                const std::uint32_t raw = GetU32LE(p);
                // Encoding 1 reads the 32 bits as signed, so 0xFFFFFFFF is code -1; otherwise the
                // value stays unsigned.
                const std::int64_t code = m_eADCEncoding == 1 ? std::int64_t(std::int32_t(raw)) : std::int64_t(raw);
                row[i] = float(double(ADCCodeToVolts(code)) / gain * 1000.0);
            }
        } else {   // an encoding this program does not convert: the codes as they are
            for (int i = 0; i < n; ++i, p += frame) row[i] = float(bps == 4 ? GetU32LE(p) : GetU16LE(p));
        }
    }
    EndCacheBlock();   // divides by each trace's pre-amplifier gain
}

void CAcqDoc::UpdateCodeTable()
{
    const int traces = std::min(GetNumTraces(), kSlots);
    // The key gathers every number the table values depend on. Anything new that enters the
    // conversion must be added to it, or refills would go on using stale values.
    std::vector<double> key = {double(m_fADCSpan), double(m_fADCMin), double(m_fADCMid), double(m_nADCCodes),
                               double(m_eADCEncoding)};
    key.insert(key.end(), m_dChanGain.begin(), m_dChanGain.begin() + traces);
    if (key == m_CodeTableKey) return;
    // Each trace takes 65536 floats, 256 KiB, in one block that FillCacheBlock indexes by trace
    // and raw code.
    m_CodeTable.resize(std::size_t(traces) * 65536u);
    for (int t = 0; t < traces; ++t)
        for (std::uint32_t raw = 0; raw < 65536u; ++raw) {
            const std::int64_t code = m_eADCEncoding == 1 ? std::int64_t(std::int16_t(raw)) : std::int64_t(raw);
            // For a range of -10 to 10 V, encoding 0 and gain 2, raw 49152 is 5 V at the converter
            // and is stored as 2500 mV.
            m_CodeTable[std::size_t(t) * 65536u + raw] =
                float(double(ADCCodeToVolts(code)) / m_dChanGain[std::size_t(t)] * 1000.0);
        }
    // The key is stored last, so it describes a table only once that table has been completely
    // filled.
    m_CodeTableKey = std::move(key);
}

// ---------------------------------------------------------------------------------------------------
// File > Info

std::unique_ptr<cFileDetails> CAcqDoc::MakeFileDetails()
{
    // Without traces there is no trace 0 to ask, so the count is taken as 0.
    const double duration = double(GetNumTraces() > 0 ? GetNumSamples(0) : 0) * GetSampleInterval();
    const std::time_t when = std::time_t(m_RecStartTime);
    std::tm tm{};
    // A time that cannot be converted leaves text empty, and the details then show no date.
    const bool hasTime = localtime_r(&when, &tm) != nullptr;
    char text[64] = "";
    if (m_eInterface == eIfMicrophone) {
        auto d = std::make_unique<cRecMicDetails>();
        FillFileDetails(*d);
        d->m_Duration = duration;
        d->m_BitsPerSample = m_nBytesPerSample * 8;
        d->m_SamplesPerSecond = int(std::lround(GetSampleRateHz()));
        if (hasTime) std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &tm);
        d->m_strTimeStamp = text;
        return d;
    }
    const bool refractory = m_eInterface == eIfDTRefrManual || m_eInterface == eIfDTRefrAuto;
    std::unique_ptr<cDtxDetails> d;
    if (refractory)
        d = std::make_unique<cRefrDetails>();
    else
        d = std::make_unique<cDtxDetails>();
    FillFileDetails(*d);
    d->m_Duration = duration;
    d->m_BoardType = m_strDeviceName;
    // All slots are copied, whatever the number of traces; the count set below decides how many
    // are shown.
    std::copy(m_dChanGain.begin(), m_dChanGain.end(), d->m_BoardGains.begin());
    // The gains of the recorded channels show; the other boxes stay empty.
    d->m_NumGainsShown = std::clamp(GetNumTraces(), 0, kSlots);
    d->m_Resolution = unsigned(std::max(m_nADCBits, 0));
    d->m_RangeMax = m_fADCMax;
    d->m_RangeMin = m_fADCMin;
    if (hasTime) std::strftime(text, sizeof text, "%d %b, %Y %H:%M:%S", &tm);
    d->m_Created = text;
    if (refractory) {
        // The sweeps are the episode events of channel 1; a sweep with a spike has the spike colour.
        auto* r = static_cast<cRefrDetails*>(d.get());
        r->m_nInterface = int(m_eInterface);
        const CEventChan* chan = GetEventChan(0);
        const int n = chan ? chan->GetNumEvents() : 0;
        r->m_nSweeps = n;
        for (int i = 0; i < n; ++i)
            if (chan->GetEvent(i)->GetColour() == m_SpikeColour) ++r->m_nSpikes;
        // The sweep length comes from where the second sweep starts: a start of 801 at 0.05 ms
        // gives 800 * 0.05 = 40 ms. With fewer than two sweeps the whole duration stands for it.
        r->m_fSweepDur = n > 1 ? float(double(chan->GetEventStart(1) - 1) * GetSampleInterval()) : float(duration);
    }
    return d;
}

void CAcqDoc::OnFileInfo()
{
    std::unique_ptr<cFileDetails> d = MakeFileDetails();
    // The question goes out under its static type, so the sound details are recovered from the
    // base pointer first; otherwise they would be asked as plain file details.
    if (auto* mic = dynamic_cast<cRecMicDetails*>(d.get()))
        AskUser(*mic);
    else
        AskUser(*d);
    // A cancel counts as giving up the opening only when the dialog offered that button.
    SetOpenAborted(d->m_Cancelled && d->m_ShowCancel);
    // This is set both ways, so leaving the box clear turns quiet opening off again. While it is
    // on, ReadRecording also leaves out its message about an incomplete recording.
    QuietOpen = d->m_NoShowAgain ? 1 : 0;
}
