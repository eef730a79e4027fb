#pragma once
// CConstructVideo: the film writer of the trace view, the scope view and the 3-D graphs. One object
// per file: Create (asks for the file, sets up the video stream and an optional 8-bit sound
// stream), WriteFrame for each frame, then Close or destruction, which completes the file. Frames
// are uncompressed device-independent bitmaps (core's CAviWriter); nothing appears at the path
// until the file is complete.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CAviWriter;

class CConstructVideo {
public:
    CConstructVideo();
    ~CConstructVideo();   // completes the file (Close)
    CConstructVideo(const CConstructVideo&) = delete;
    CConstructVideo& operator=(const CConstructVideo&) = delete;

    // Asks for the file ("AVI Files (*.avi)|*.avi||") unless path is given, then sets up frames of
    // width x height at bitsPerPixel (8 with a colour table, 24 or 32) and frameRate frames a
    // second, with a sound stream of audioChannels 8-bit channels at audioSampleRate when channels
    // is above 0. False silently when the user cancelled, after "Got an error in
    // ConstructVideo::Create" when the file or the streams could not be made.
    bool Create(int width, int height, int frameRate, int audioChannels, int audioSampleRate, int bitsPerPixel,
                const QString& path = {});
    // A frame of the film (scaled to the film's size when it differs) and its sound: the audio
    // buffer holds GetAudioBytesPerFrame() bytes, or null for silence. False when the frame could
    // not be written (the file then keeps the frames before it).
    bool WriteFrame(const QImage& frame, int index, const std::uint8_t* audio = nullptr);
    // The same with the frame's DIB pixels as they are stored (OpenGL windows read them so).
    bool WriteFrame(const std::uint8_t* dibPixels, int index, const std::uint8_t* audio = nullptr);

    int GetSamplesPerFrame() const { return m_SamplesPerFrame; }
    int GetAudioBytesPerFrame() const { return m_SamplesPerFrame * m_AudioChannels; }
    int GetFrameCount() const;
    bool IsOpen() const { return m_Writer != nullptr; }
    const QString& GetPath() const { return m_Path; }
    // Completes the file; false (with the text in error) when it could not be written.
    bool Close(QString* error = nullptr);
    // Drops the unfinished film: nothing is written.
    void Abandon();

private:
    std::unique_ptr<CAviWriter> m_Writer;
    QString m_Path;
    int m_Width = 0, m_Height = 0, m_Bpp = 8;
    int m_SamplesPerFrame = 0, m_AudioChannels = 0;
    std::vector<std::uint8_t> m_Dib;
};
