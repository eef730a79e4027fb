#pragma once
// CArdAcqView: the recording window "Arduino data acquisition" (File > Record/Stimulate > Arduino).
// It opens the board's serial line when it is made and keeps it open across recordings; each
// recording runs the board reader (CArdReader) as the device. The board is described in the
// document as a 10-bit converter over 0 to 5000 mV with four inputs; a count c is shown as
// c x 4.8875856 mV. Its one set-up page, "Recording", sits in the "Control" bar on the left.
//
// The reader's faults reach the user here, on the window's thread: a wrong header or a failed
// set-up ends the recording with its message and closes the window; a line that fails while
// streaming shows its message and leaves what was recorded on screen until the user stops.
#include "acquisition/AcqView.h"
#include "acquisition/arduino/ArdReader.h"
#include "acquisition/arduino/SerialPort.h"

class CAcqPropPageArdRec;
class CDocument;
class CPropSheetBar;

class CArdAcqView : public CAcqView {
public:
    static constexpr float kMillivoltsPerCount = 4.8875856f;   // 5000 / 1023
    static constexpr int kDefaultRateIndex = 7;                // 200 Hz

    explicit CArdAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CArdAcqView() override;
    static constexpr const char* kRuntimeClassName = "CArdAcqView";
    const char* GetRuntimeClassName() const override { return kRuntimeClassName; }

    // The window for doc (its serial device already chosen); null, after a message, when the line
    // cannot be opened.
    static QWidget* CreateWindow(CDocument& doc, QWidget* parent);
    // The board's fixed description in the document.
    static void DescribeBoard(CAcqDoc& doc);

    IAcqDevice* GetDevice() override { return m_Port.IsOpen() ? &m_Reader : nullptr; }
    bool PrepareStart(bool monitor) override;
    void OnRecordingStarted() override;
    void StopRecording() override;
    void ShowTimeDone() override;
    void OnScopeClosed() override;
    void OnAcqDeviceMessage(EAcqMessage m) override;
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override;

    CAcqPropPageArdRec* GetRecPage() const { return m_pRecPage; }
    CPropSheetBar* GetSheetBar() const { return m_pSheetBar; }
    // The page shown in the "Control" bar (applied by Save config, refreshed by Load config).
    CAcqPropPageBase* GetActiveSetupPage() const override;
    CArdReader& GetReader() { return m_Reader; }

private:
    void CloseWindow();

    CSerialPort m_Port;
    CArdReader m_Reader;
    CAcqPropPageArdRec* m_pRecPage = nullptr;   // owned by the sheet bar
    CPropSheetBar* m_pSheetBar = nullptr;       // owned by the window
};
