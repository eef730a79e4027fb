#pragma once
// Traces as sound: the WAV file of File > Write audio file (wav), the 8-bit buffer that Sound > Play
// plays, and the sound track of a video. Levels are mapped so that a flat stretch (or a zero peak)
// gives silence instead of a division by zero.
#include <cstdint>
#include <string>
#include <vector>

class CDataDoc;
class IProgress;

// The settings of the "Make Audio File" dialog.
class CMakeWavSettings {
public:
    int m_Resolution = 1;     // 0 "8 bit", 1 "16 bit"
    int m_Channels = 0;       // 0 "Mono", 1 "Stereo"
    int m_Frequency = 3;      // 0 11.025 kHz, 1 22.05 kHz, 2 44.10 kHz, 3 native
    int m_Ch1 = 1;            // one-based traces of the left and right channel (1 to 128)
    int m_Ch2 = 1;
    bool m_Normalize = false;   // "Set peak-to-peak to give full volume."
    bool m_VisibleOnly = false; // "Write sound file from visible screen only (else whole file)"

    int GetBits() const { return m_Resolution == 0 ? 8 : 16; }
    int GetNumChannels() const { return m_Channels == 0 ? 1 : 2; }
    // 11025, 22050, 44100, or the data's own rate round(1000 / interval) (at least 1).
    int GetSampleRate(double intervalMs) const;
};

// Writes the WAV file (the whole recording, or the displayed window start..end with "Visible
// only"). A file that cannot be created: "Unable to open specified source file." and false; one
// that fails while being written throws CFileException (the target is then unchanged). False when
// the user cancelled (nothing written).
bool WriteViewWav(const std::string& path, CDataDoc& doc, const CMakeWavSettings& settings, double start, double end,
                  IProgress* progress = nullptr);

// One trace's displayed window as 8-bit unsigned sound: n = TimeToSample(end - start) samples from
// the sample nearest start, mapped so that the window's minimum is 0 and its maximum 255. A flat
// window, and samples past the end of the recording, give silence (128).
std::vector<std::uint8_t> MakePlaybackBuffer(CDataDoc& doc, int trace, double start, double end);

// The smallest and largest sample over the whole recording of the given traces (a trace beyond the
// document is left out); 0, 0 when there is none.
void FindTracesRange(CDataDoc& doc, const std::vector<int>& traces, float& min, float& max);
// One video frame's sound: count samples from the sample nearest start of the left trace (and the
// right one, interleaved left then right, when channels is 2), each mapped to
// trunc((v - min) x 255 / (max - min)); silence (128) where the range is flat, the trace does not
// exist or the recording has ended. buffer gets count x channels bytes.
void FillVideoAudio(CDataDoc& doc, int channels, int left, int right, float min, float max, double start, int count,
                    std::vector<std::uint8_t>& buffer);
