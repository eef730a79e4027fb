// File > Record/Stimulate > DT board: a recording document of the general board kind in a window of
// its own; when no board can be used (none found, the choice cancelled, its set-up failed) the
// document goes again without a window. > Arduino: the serial port chosen first, then the window
// (gone again when the port does not open). > Microphone input: the sound input's window.
#include "app/AcqRecordCommands.h"

#include <QApplication>
#include <functional>

#include "acquisition/AcqDoc.h"
#include "acquisition/arduino/ArdAcqView.h"
#include "acquisition/arduino/ComPortID.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/EmptyView.h"
#include "app/MainFrame.h"
#include "app/Shell.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"

namespace {

// A recording document of kind in a window of the template; the window goes again when its view
// could not be made.
void OpenAcqWindow(CShell& shell, CMainFrame::EAcqTemplate which, const std::function<void(CAcqDoc&)>& setUp)
{
    CMainFrame* frame = shell.MainFrame();
    CDocTemplate* tmpl = frame ? frame->GetAcqTemplate(which) : nullptr;
    if (!tmpl) return;
    std::shared_ptr<CDocument> doc = tmpl->CreateNewDocument();
    auto* acq = dynamic_cast<CAcqDoc*>(doc.get());
    if (!acq) return;
    setUp(*acq);
    tmpl->AddDocument(doc);
    CChildFrame* child = frame->CreateChildFrame(doc, tmpl);
    if (child && dynamic_cast<CEmptyView*>(child->GetView())) child->CloseQuietly();
    shell.Commands().UpdateAll();
}

void OnRecordArduino(CShell& shell)
{
    CComPortID dlg(CComPortID::DiscoverPorts(), QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return;
    OpenAcqWindow(shell, CMainFrame::kArdTemplate, [&dlg](CAcqDoc& acq) {
        acq.m_eInterface = eIfArduino;
        acq.m_strSerialDevice = dlg.m_strPath.toStdString();
        acq.m_nComPort = int(CComPortID::PortNumber(dlg.m_strPath));
        acq.m_strDeviceName = dlg.m_strPortName.toStdString();
        acq.SetArduinoRateIndex(CArdAcqView::kDefaultRateIndex);
        acq.m_bChanOn.fill(0);
        acq.m_bChanOn[0] = 1;
        acq.SetTitle("Arduino data acquisition");
    });
}

void OnRecordMicrophone(CShell& shell)
{
    OpenAcqWindow(shell, CMainFrame::kMicTemplate, [](CAcqDoc& acq) {
        acq.m_eInterface = eIfMicrophone;
        acq.SetTitle("Mic/line data acquisition");
    });
}

void OnRecordDTBoard(CShell& shell)
{
    OpenAcqWindow(shell, CMainFrame::kGenBoardTemplate, [](CAcqDoc& acq) {
        acq.m_eInterface = eIfDTGeneral;
        acq.SetTitle("DT data acquisition");
    });
}

}   // namespace

void RegisterAcqRecordCommands(CCommandTable& table, CShell& shell)
{
    table.Add({{ID_RECORD_DT_BOARD, ECommandRule::Always, [&shell](SCommandContext&) { OnRecordDTBoard(shell); }}});
    table.Add(
        {{ID_RECORD_MICROPHONE, ECommandRule::Always, [&shell](SCommandContext&) { OnRecordMicrophone(shell); }}});
    table.Add({{ID_RECORD_ARDUINO, ECommandRule::Always, [&shell](SCommandContext&) { OnRecordArduino(shell); }}});
}
