// CDTHost: the output buffers: a stimulus of pulses, a document's traces or one waveform, as D/A
// codes queued on the output before it starts.
#include <climits>
#include <cmath>
#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTHost.h"
#include "acquisition/stimulus/OutputPulse.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

// Turns a stimulus, a waveform, a source document's traces or a stored output into 16-bit codes
// queued on the D/A. Each builder first empties the queue here, sets the channel list, fills
// buffers through NewOutputBuffer and QueueOutputBuffer, and ends in ConfigureDAC. The pulse, wave
// and file builders share QueueOutput, which asks a callback for the code of each frame and
// channel; a stored output is read straight into one buffer. m_csBuffers guards the queue and is
// not recursive, so this must be called without holding it.
void CDTHost::FreeOutputBuffers()
{
    if (!m_pLib || !m_DAC) return;
    std::lock_guard<std::mutex> hold(m_csBuffers);
    if (CheckDTError(m_pLib->FlushBuffers(m_DAC), 70)) return;
    // The flush has moved the queued buffers to where GetBuffer can take them; the loop ends when
    // it fails or gives a zero handle.
    for (;;) {
        DTHandle b = 0;
        if (m_pLib->GetBuffer(m_DAC, b) != kDTOk || !b) break;
        if (CheckDTError(m_pLib->FreeBuffer(b), 71)) break;
    }
    m_nDACBuffers = 0;
}

float CDTHost::GetOutputValue(const std::vector<std::unique_ptr<COutputPulse>>& copies, int ch, int s) const
{
    float v = m_pDoc ? m_pDoc->m_fDCLevel[std::size_t(ch)] : 0.0f;
    for (const auto& p : copies) v += p->ValueAt(s);
    return v;
}

// Entry i plays output i, which matches the interleaving of the codes: with n = 2, even samples go
// to output 0 and odd ones to output 1. A board without a channel list has nothing to set, and
// that counts as success.
bool CDTHost::SetDACChannelList(int n)
{
    if (!GetCapability(m_DAC, kCapChannelList)) return true;
    if (CheckDTError(m_pLib->SetChannelListSize(m_DAC, unsigned(n)), 72)) return false;
    for (int i = 0; i < n; ++i)
        if (CheckDTError(m_pLib->SetChannelListEntry(m_DAC, unsigned(i), unsigned(i)), 73)) return false;
    return true;
}

DTHandle CDTHost::NewOutputBuffer(unsigned samples, std::uint16_t*& data)
{
    data = nullptr;
    DTHandle b = 0;
    // The 2 is the sample size in bytes, matching the 16-bit codes written through data.
    if (m_pLib->AllocBuffer(samples, 2, b) != kDTOk || !b) {
        Report("Error allocating output buffer.", MB_OK);
        return 0;
    }
    void* bytes = nullptr;
    if (m_pLib->GetBufferData(b, bytes) != kDTOk || !bytes) {
        m_pLib->FreeBuffer(b);
        Report("Error accessing allocated output buffer.", MB_OK);
        return 0;
    }
    data = static_cast<std::uint16_t*>(bytes);
    return b;
}

// Takes over b: on failure it is already freed, so the caller must not free it again. Only a
// buffer the library accepted is counted.
bool CDTHost::QueueOutputBuffer(DTHandle b, unsigned valid)
{
    if (m_pLib->SetValidSamples(b, valid) != kDTOk) {
        m_pLib->FreeBuffer(b);
        Report("Error setting valid sample size in output buffer.", MB_OK);
        return false;
    }
    if (CheckDTError(m_pLib->PutBuffer(m_DAC, b), 74)) {
        m_pLib->FreeBuffer(b);
        return false;
    }
    ++m_nDACBuffers;
    return true;
}

bool CDTHost::QueueOutput(std::uint64_t total, int n, const std::function<int(std::uint64_t, int)>& code,
                          bool askEvery500)
{
    std::uint64_t frame = 0;
    std::uint64_t left = total;
    unsigned buffers = 0;
    {
        std::lock_guard<std::mutex> hold(m_csBuffers);
        while (left > 0) {
            // Rounds a full buffer down to whole frames, so that the next one starts on channel 0:
            // with n = 3 it holds 3333 * 3 = 9999 samples, with n = 2 all 10000. n must be at
            // least 1, as it divides.
            const unsigned k =
                unsigned(std::min<std::uint64_t>(left, kOutputBufferSamples / unsigned(n) * unsigned(n)));
            std::uint16_t* out = nullptr;
            const DTHandle b = NewOutputBuffer(k, out);
            if (!b) return false;
            for (unsigned i = 0; i < k; i += unsigned(n), ++frame)
                for (int ch = 0; ch < n; ++ch) out[i + unsigned(ch)] = std::uint16_t(code(frame, ch));
            if (!QueueOutputBuffer(b, k)) return false;
            left -= k;
            // A full buffer takes about 20000 bytes, so 50 make 1 MB and the question comes every
            // 10 MB. Answering no keeps what is queued and still configures the D/A, giving a
            // shortened output rather than a failure.
            if (askEvery500 && ++buffers % 500 == 0 && left > 0 &&
                Host().MessageBox(StrFormat("You have allocated %d MB of output buffer. Continue?", int(buffers / 50)),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
                break;
        }
    }
    return ConfigureDAC();
}

bool CDTHost::BuildPulseOutput()
{
    FreeOutputBuffers();
    // Having nothing to play is a success here, unlike in the wave and file builders.
    if (!m_pDoc || !m_DAC) return true;
    const CAcqDoc& doc = *m_pDoc;
    const int n = std::min({doc.m_nDACsInUse, CAcqDoc::kDACs, int(m_nDACChannels)});
    if (n <= 0) return true;
    const double r = doc.GetOutputSamplesPerUnit();
    // The output's frames are counted in an int: a stimulus of more frames (a pulse delayed by 1e30 ms)
    // cannot be played, and is said so rather than played as a few samples of nothing.
    const double frames = double(doc.GetStimulusDuration()) * r;
    // Written as a negated comparison so that a NaN is refused too; the frame is later cast to int
    // for GetOutputValue.
    if (!(frames < double(INT_MAX))) {
        Report("The stimulus lasts too long to be played: shorten its pulses' delays or times.", MB_ICONEXCLAMATION);
        return false;
    }
    std::uint64_t total = std::uint64_t(frames) * std::uint64_t(n);
    if (total == 0) total = 8;
    if (!SetDACChannelList(n)) return false;
    std::array<std::vector<std::unique_ptr<COutputPulse>>, CAcqDoc::kDACs> copies;
    for (int ch = 0; ch < n; ++ch)
        for (const auto& p : doc.m_arOutputPulses[std::size_t(ch)]) {
            // Works on new pulses made for the current sequence index, so converting them to
            // samples leaves the document's own pulses in their units.
            copies[std::size_t(ch)].push_back(p->NewSequencePulse(doc.m_nSequenceIndex));
            copies[std::size_t(ch)].back()->ToSamples(float(r));
        }
    // Makes the total even by adding one whole frame: 5 frames on 3 outputs go from 15 to 18
    // samples.
    if (total % 2) total += std::uint64_t(n) == 1 ? 1 : std::uint64_t(n);
    return QueueOutput(
        total, n,
        [&](std::uint64_t frame, int ch) {
            return doc.VoltsToDACCode(GetOutputValue(copies[std::size_t(ch)], ch, int(frame)));
        },
        true);
}

bool CDTHost::BuildWaveOutput(const std::vector<float>& volts)
{
    // Checked before the queue is emptied, so an odd length leaves the previous output in place.
    if (volts.size() % 2) {
        Report("Buffer size for pulse output must be even. Please inform author", MB_ICONEXCLAMATION);
        return false;
    }
    FreeOutputBuffers();
    if (!m_pDoc || !m_DAC || volts.empty()) return false;
    if (!SetDACChannelList(1)) return false;
    return QueueOutput(
        volts.size(), 1, [&](std::uint64_t i, int) { return m_pDoc->VoltsToDACCode(volts[std::size_t(i)]); }, false);
}

bool CDTHost::BuildFileOutput(CDataDoc& source)
{
    FreeOutputBuffers();
    if (!m_pDoc || !m_DAC) return false;
    const int n = std::min({source.GetNumTraces(), CAcqDoc::kDACs, int(m_nDACChannels)});
    if (n <= 0) return false;
    std::int64_t count = std::max(0, source.GetNumSamples(0) - 1);
    int from = 0;
    if (m_pDoc->m_bOutputVisibleOnly) {
        const auto [start, end] = source.GetFirstViewTimeRange();
        // An empty or reversed view range falls back to the whole source.
        if (end > start) {
            count = std::max(0, source.TimeToSample(end - start));
            from = std::max(0, source.TimeToSample(start));
        }
    }
    source.SetReadPosition(from);
    std::uint64_t total = std::uint64_t(count) * std::uint64_t(n);
    // At 2 bytes a sample, 50000000 samples are 100 MB. Refusing returns false with the previous
    // output already freed.
    if (total > 50000000u &&
        Host().MessageBox("You will need to allocate more than 100MB of memory to output this length of buffer.\nThis "
                          "may cause problems. Continue?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (!SetDACChannelList(n)) return false;
    if (total % 2) --total;
    // Frames come in order: each reads the next sample of every source trace.
    std::vector<float> values(std::size_t(std::max(source.GetNumTraces(), 1)), 0.0f);
    // A value no frame reaches, so frame 0 triggers the first read.
    std::uint64_t loaded = ~std::uint64_t(0);
    return QueueOutput(
        total, n,
        [&](std::uint64_t frame, int ch) {
            // Reading advances the source, so it happens once per frame, on its first channel; the
            // other channels reuse values. This relies on QueueOutput asking for all channels of a
            // frame before the next frame.
            if (frame != loaded) {
                source.GetNextSampleAllTraces(values.data());
                loaded = frame;
            }
            const float mv = values[std::size_t(ch)];
            // Millivolts to volts, 500 becoming 0.5; a NaN or infinite sample is played as 0 V.
            return m_pDoc->VoltsToDACCode(std::isfinite(mv) ? mv / 1000.0f : 0.0f);
        },
        false);
}

bool CDTHost::LoadOutputBuffer(CArchive& ar, int n)
{
    FreeOutputBuffers();
    if (!m_pLib || !m_DAC) return false;
    if (n < 1 || n > int(m_nDACChannels)) {
        Report(StrFormat("An output of %d channels cannot be played on this board's %u outputs.", n, m_nDACChannels),
               MB_ICONEXCLAMATION);
        return false;
    }
    // The count read is checked against what the archive holds before any buffer is made.
    const auto count = ar.Get<std::uint32_t>();
    ar.CheckAvailable(count, 2);
    // n is at least 1 by now, so the remainder is defined. A count of 6 on 4 channels leaves 2 and
    // is refused.
    if (count == 0 || count % unsigned(n) != 0) {
        Report(StrFormat("An output of %u samples does not hold whole frames of %d channels.", unsigned(count), n),
               MB_ICONEXCLAMATION);
        return false;
    }
    if (!SetDACChannelList(n)) return false;
    {
        std::lock_guard<std::mutex> hold(m_csBuffers);
        std::uint16_t* data = nullptr;
        const DTHandle b = NewOutputBuffer(count, data);
        if (!b) return false;
        // The buffer is not queued yet, so FreeOutputBuffers could not find it if the read throws;
        // it is freed here before the exception goes on.
        try {
            ar.Read(data, std::size_t(count) * 2);
        } catch (...) {
            m_pLib->FreeBuffer(b);
            throw;
        }
        if (!QueueOutputBuffer(b, count)) return false;
    }
    return ConfigureDAC();
}

// The pointer returned leads into a buffer that is still queued, so it must not be used once
// FreeOutputBuffers or a builder has run. m_nDACBuffers stays unchanged because the same buffers
// go back.
const std::uint16_t* CDTHost::PeekOutputBuffer(unsigned& valid)
{
    valid = 0;
    if (!m_pLib || !m_DAC) return nullptr;
    std::lock_guard<std::mutex> hold(m_csBuffers);
    if (CheckDTError(m_pLib->FlushBuffers(m_DAC), 76)) return nullptr;
    // Every buffer goes back on the ready queue in its order, so that the output plays whole again.
    std::vector<DTHandle> queued;
    for (DTHandle b = 0; m_pLib->GetBuffer(m_DAC, b) == kDTOk && b;) queued.push_back(b);
    const std::uint16_t* first = nullptr;
    bool ok = !queued.empty();
    if (ok) {
        void* data = nullptr;
        if (m_pLib->GetBufferData(queued.front(), data) != kDTOk || !data) {
            Report("Error accessing pointer to allocated output buffer.", MB_OK);
            ok = false;
        } else if (m_pLib->GetValidSamples(queued.front(), valid) != kDTOk) {
            Report("Error determining size of output buffer.", MB_OK);
            valid = 0;
            ok = false;
        } else {
            first = static_cast<const std::uint16_t*>(data);
        }
    }
    // Runs even when the first buffer could not be read, so that a failed peek does not empty the
    // output.
    for (DTHandle b : queued)
        if (m_pLib->PutBuffer(m_DAC, b) != kDTOk) {
            Report("Error putting output buffer back on q.", MB_OK);
            ok = false;
        }
    if (!ok) valid = 0;
    return ok ? first : nullptr;
}
