/*
 * Writes a film frame by frame through a CAviWriter, whose presence in m_Writer marks the film as
 * open. Create settles the path, the formats and the sound per frame; the image form of WriteFrame
 * converts to DIB pixels and passes them to the raw form. The writer's exceptions are caught here
 * and become a false result, with a message box from Create and the destructor.
 */
#include "export/ConstructVideo.h"

#include "platform/AviWriter.h"
#include "platform/DibFrame.h"
#include "platform/Host.h"

CConstructVideo::CConstructVideo() = default;

CConstructVideo::~CConstructVideo()
{
    // A destructor has no caller to return the error to, so it is shown instead.
    QString error;
    if (m_Writer && !Close(&error)) Host().MessageBox(error.toStdString(), MB_OK | MB_ICONSTOP);
}

bool CConstructVideo::Create(int width, int height, int frameRate, int audioChannels, int audioSampleRate,
                             int bitsPerPixel, const QString& path)
{
    m_Path = path;
    if (m_Path.isEmpty()) {
        FileDialogSpec spec;
        spec.filter = "AVI Files (*.avi)|*.avi||";
        spec.defaultExt = "avi";
        const auto chosen = Host().ChooseSaveFile(spec);
        if (!chosen || chosen->empty()) return false;
        m_Path = QString::fromStdString(*chosen);
    }
    try {
        CAviVideoFormat v;
        v.width = width;
        v.height = height;
        v.bitsPerPixel = bitsPerPixel;
        v.framesPerSecond = frameRate;
        m_AudioChannels = audioChannels > 0 ? audioChannels : 0;
        // Whole samples for each frame: 22050 samples a second at 30 frames a second give 735.
        // Without sound or a frame rate it is 0.
        m_SamplesPerFrame = m_AudioChannels > 0 && frameRate > 0 ? audioSampleRate / frameRate : 0;
        // The lower limits of 1 keep the format well formed for a silent film, where it is built
        // but not passed on.
        const WAVEFORMATEX a = MakePcmFormat(std::max(1, m_AudioChannels), std::max(1, audioSampleRate), 8);
        m_Writer = std::make_unique<CAviWriter>(m_Path.toStdString(), v, m_AudioChannels > 0 ? &a : nullptr,
                                                m_SamplesPerFrame);
    } catch (const std::exception&) {
        m_Writer.reset();
        Host().MessageBox("Got an error in ConstructVideo::Create", MB_OK | MB_ICONSTOP);
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Bpp = bitsPerPixel;
    return true;
}

bool CConstructVideo::WriteFrame(const QImage& frame, int index, const std::uint8_t* audio)
{
    if (!m_Writer) return false;
    QImage img = frame.size() == QSize(m_Width, m_Height) ? frame : frame.scaled(m_Width, m_Height);
    img = img.convertToFormat(QImage::Format_RGB32);
    ConvertToDib(reinterpret_cast<const std::uint32_t*>(img.constBits()), m_Width, m_Height,
                 int(img.bytesPerLine() / 4), m_Bpp, m_Dib);
    return WriteFrame(m_Dib.data(), index, audio);
}

bool CConstructVideo::WriteFrame(const std::uint8_t* dibPixels, int, const std::uint8_t* audio)
{
    if (!m_Writer) return false;
    try {
        return m_Writer->WriteFrame(dibPixels, audio);
    } catch (const std::exception&) {
        return false;
    }
}

int CConstructVideo::GetFrameCount() const { return m_Writer ? m_Writer->GetFrameCount() : 0; }

bool CConstructVideo::Close(QString* error)
{
    if (!m_Writer) return true;
    bool ok = true;
    try {
        m_Writer->Close();
    } catch (const std::exception& e) {
        ok = false;
        if (error) *error = QString::fromStdString(e.what());
    }
    // The writer goes even after a failure, so a second Close returns true and the destructor does
    // not report the same error again.
    m_Writer.reset();
    return ok;
}

void CConstructVideo::Abandon() { m_Writer.reset(); }
