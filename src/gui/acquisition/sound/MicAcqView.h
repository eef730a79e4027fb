#pragma once
// CMicAcqView: the recording window "Mic/line data acquisition" (File > Record/Stimulate >
// Microphone input): the computer's default sound input, mono or stereo, 8 or 16 bits at 11,025,
// 22,050 or 44,100 Hz. The recording in progress is a WAVE file whose sizes are completed at the
// stop; saving writes a recording file or a WAV file (CAcqDoc::SaveSoundFile). Its pages are
// "Recording" and "Quality" in the "Control" bar on the left.
#include <functional>
#include <memory>

#include "acquisition/AcqView.h"
#include "acquisition/sound/RecordAudioThread.h"

class CAcqPropPageMicQuality;
class CAcqPropPageMicRec;
class CDocument;
class CPropSheetBar;

class CMicAcqView : public CAcqView {
public:
    static constexpr int kDefaultRateHz = 22050;

    explicit CMicAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CMicAcqView() override;
    static constexpr const char* kRuntimeClassName = "CMicAcqView";
    const char* GetRuntimeClassName() const override { return kRuntimeClassName; }

    static QWidget* CreateWindow(CDocument& doc, QWidget* parent);
    // The sound input of new windows (Qt Multimedia's default input unless a test gives another).
    static std::function<std::unique_ptr<IAudioInput>()>& InputFactory();

    IAcqDevice* GetDevice() override { return &m_Audio; }
    bool PrepareStart(bool monitor) override;
    void OnRecordingStarted() override;
    void StopRecording() override;
    void ShowTimeDone() override;
    void OnScopeClosed() override;
    void OnAcqDeviceMessage(EAcqMessage m) override;
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override;
    // A recording saved whole (File > Save, Save Data > All, the bar's Save all) is let go.
    void OnUpdate(IDocView* sender, long hint) override;

    // File > Hardware capabilities: what the sound input is.
    void OnHardwareCaps();
    // The bar's Play: the displayed window played as sound at the recording's rate (the selected
    // channel, or the first when none is selected), with the view's moving sound cursor.
    void OnPlayVisible();
    // Clear and Play act while the window holds a recording and nothing records.
    bool CanClearOrPlay() const;

    // Called by the quality page: each acts only while idle and when the value changes; with
    // recorded data it asks first, and a refusal puts the page's choice back. False when refused.
    bool SetChannelCount(int n);
    bool SetSampleRate(int hz);
    bool SetBytesPerSample(int b);
    void SetAxisRanges(int b);

    CAcqPropPageMicRec* GetRecPage() const { return m_pRecPage; }
    CAcqPropPageMicQuality* GetQualityPage() const { return m_pQualityPage; }
    CRecordAudioThread& GetAudio() { return m_Audio; }
    // The page shown in the "Control" bar (applied by Save config, refreshed by Load config).
    CAcqPropPageBase* GetActiveSetupPage() const override;
    // File > Save config saves the document's set-up as it is (the pages are not applied first).
    bool OnFileSaveConfig() override;

private:
    void ApplyLayout();

    std::unique_ptr<IAudioInput> m_pInput;
    CRecordAudioThread m_Audio;
    CAcqPropPageMicRec* m_pRecPage = nullptr;
    CAcqPropPageMicQuality* m_pQualityPage = nullptr;
    CPropSheetBar* m_pSheetBar = nullptr;
};
