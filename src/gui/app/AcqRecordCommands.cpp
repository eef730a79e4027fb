// File > Record/Stimulate > DT board: a recording document of the general board kind in a window of
// its own (> Refractory protocol: of the refractory protocol, manual search first); when no board can be used (none found, the choice cancelled, its set-up failed) the
// document goes again without a window. Record/Stimulate > Load from config opens the window of the
// kind a configuration file names and loads the file into it. A recording window's File > Load
// config and Save config read and write such files. Record/Stimulate > Arduino: the serial port chosen
// first, then the window (gone again when the port does not open); > Microphone input: the sound
// input's window.
#include "app/AcqRecordCommands.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <functional>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/AcqView.h"
#include "acquisition/arduino/ArdAcqView.h"
#include "acquisition/arduino/ComPortID.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/sound/MicAcqView.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/EmptyView.h"
#include "app/MainFrame.h"
#include "app/Shell.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"

namespace {

// Makes the window of a new recording document; null, with the window gone again, when its view could
// not be made (the device refused, with its message). The window that was active before stays so:
// closing the placeholder would leave the area to activate the next window it made, some other
// recording, which File > Close would then close.
CChildFrame* CreateAcqFrame(CMainFrame& frame, std::shared_ptr<CDocument> doc, CDocTemplate* tmpl)
{
    const QPointer<CChildFrame> before = frame.GetActiveChildFrame();
    CChildFrame* child = frame.CreateChildFrame(std::move(doc), tmpl);
    if (!child || !dynamic_cast<CEmptyView*>(child->GetView())) return child;
    child->CloseQuietly();
    if (before) frame.MdiArea()->setActiveSubWindow(before);
    return nullptr;
}

// A recording document of kind in a window of the template, noted as the command's window; the
// window goes again when its view could not be made.
void OpenAcqWindow(CShell& shell, const SCommandContext& c, CMainFrame::EAcqTemplate which,
                   const std::function<void(CAcqDoc&)>& setUp)
{
    CMainFrame* frame = shell.MainFrame();
    CDocTemplate* tmpl = frame ? frame->GetAcqTemplate(which) : nullptr;
    if (!tmpl) return;
    std::shared_ptr<CDocument> doc = tmpl->CreateNewDocument();
    auto* acq = dynamic_cast<CAcqDoc*>(doc.get());
    if (!acq) return;
    setUp(*acq);
    tmpl->AddDocument(doc);
    if (CChildFrame* child = CreateAcqFrame(*frame, doc, tmpl)) c.Opened(child);
    shell.Commands().UpdateAll();
}

// The board recording view of the active window, or null.
CDTAcqView* ActiveBoardView(CShell& shell)
{
    CChildFrame* child = shell.MainFrame() ? shell.MainFrame()->GetActiveChildFrame() : nullptr;
    QWidget* view = child ? child->GetView() : nullptr;
    if (!view) return nullptr;
    if (auto* dt = dynamic_cast<CDTAcqView*>(view)) return dt;
    // The view sits in a container with its bar; the view class has no meta-object of its own.
    for (QWidget* w : view->findChildren<QWidget*>())
        if (auto* dt = dynamic_cast<CDTAcqView*>(w)) return dt;
    return nullptr;
}

// The recording window of each interface kind and its title.
struct cAcqCfgWindow {
    CMainFrame::EAcqTemplate m_eTemplate;
    const char* m_pTitle;
};

bool AcqCfgWindowOf(int kind, cAcqCfgWindow& out)
{
    switch (kind) {
    case eIfMicrophone: out = {CMainFrame::kMicTemplate, "Mic/line data acquisition"}; return true;
    case eIfDTGeneral: out = {CMainFrame::kGenBoardTemplate, "General DataTranslation AD-DA"}; return true;
    case eIfDTRefrManual:
    case eIfDTRefrAuto: out = {CMainFrame::kRefrTemplate, "DataTranslation Refractory protocol"}; return true;
    case eIfArduino: out = {CMainFrame::kArdTemplate, "Arduino data acquisition"}; return true;
    default: return false;
    }
}

void OnRecordLoadConfig(CShell& shell, const SCommandContext& c)
{
    CMainFrame* frame = shell.MainFrame();
    if (!frame) return;
    FileDialogSpec spec;
    spec.title = "Load ADC-DAC configuration file";
    spec.filter = "config (*.skmr-cfg)|*.skmr-cfg||";
    spec.defaultExt = "skmr-cfg";
    const auto chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    const std::string path = chosen->front();
    // The magic, the version and the interface kind decide the window.
    std::string magic;
    std::int32_t version = 0, kind = -1;
    {
        CFile file;
        if (!file.Open(path, CFile::modeRead)) {
            MessageBoxF(MB_ICONSTOP, "Couldn't open file %s", path.c_str());
            return;
        }
        try {
            CArchive ar(file, CArchive::load);
            magic = ar.ReadString();
            if (magic != CAcqDoc::kCfgMagic) {
                MessageBoxF(MB_ICONSTOP,
                            "Unrecognized configuration file: %s\nShould read 'Skelmora ADC-DAC Configuration file'",
                            magic.c_str());
                return;
            }
            ar >> version >> kind;
        } catch (const std::exception& e) {
            MessageBoxF(MB_ICONSTOP, "%s", e.what());
            return;
        }
    }
    cAcqCfgWindow window{};
    const bool known = AcqCfgWindowOf(kind, window);
    CDocTemplate* tmpl = known ? frame->GetAcqTemplate(window.m_eTemplate) : nullptr;
    std::shared_ptr<CDocument> doc;
    if (tmpl)
        doc = tmpl->CreateNewDocument();
    else
        doc = std::make_shared<CAcqDoc>();
    auto* acq = dynamic_cast<CAcqDoc*>(doc.get());
    if (!acq) return;
    acq->m_strPendingConfig = path;
    if (!acq->CheckCfgVersion(version)) return;
    if (!known || !tmpl) {
        Host().MessageBox("Unrecognized AD-DA type in configuration file\n", MB_ICONEXCLAMATION);
        return;
    }
    acq->m_eInterface = AcqInterface(kind);
    // An Arduino window needs its serial port before it opens; Cancel abandons the load.
    if (kind == eIfArduino) {
        CComPortID dlg(CComPortID::DiscoverPorts(), QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted) return;
        acq->m_strSerialDevice = dlg.m_strPath.toStdString();
        acq->m_nComPort = int(CComPortID::PortNumber(dlg.m_strPath));
    }
    doc->SetTitle(window.m_pTitle);
    tmpl->AddDocument(doc);
    // No device for the window: the frame holds the placeholder view and goes.
    if (CChildFrame* child = CreateAcqFrame(*frame, doc, tmpl)) {
        c.Opened(child);
        if (CAcqView* view = child->GetView() ? child->GetView()->findChild<CAcqView*>() : nullptr)
            view->OnFileLoadConfig();
    }
    shell.Commands().UpdateAll();
}

// The recording view of the active window (its view sits beside the window's bars).
CAcqView* ActiveAcqView(CShell& shell)
{
    if (auto* view = dynamic_cast<CAcqView*>(GetActiveSkelmora())) return view;
    CMainFrame* frame = shell.MainFrame();
    CChildFrame* child = frame ? frame->GetActiveChildFrame() : nullptr;
    QWidget* content = child ? child->GetView() : nullptr;
    if (!content) return nullptr;
    if (auto* view = dynamic_cast<CAcqView*>(content)) return view;
    return content->findChild<CAcqView*>();
}

void OnRecordArduino(CShell& shell, const SCommandContext& c)
{
    CComPortID dlg(CComPortID::DiscoverPorts(), QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return;
    OpenAcqWindow(shell, c, CMainFrame::kArdTemplate, [&dlg](CAcqDoc& acq) {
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

void OnRecordMicrophone(CShell& shell, const SCommandContext& c)
{
    OpenAcqWindow(shell, c, CMainFrame::kMicTemplate, [](CAcqDoc& acq) {
        acq.m_eInterface = eIfMicrophone;
        acq.SetTitle("Mic/line data acquisition");
    });
}

void OnRecordRefractory(CShell& shell, const SCommandContext& c)
{
    OpenAcqWindow(shell, c, CMainFrame::kRefrTemplate, [](CAcqDoc& acq) {
        acq.m_eInterface = eIfDTRefrManual;
        acq.SetTitle("Refractory period");
    });
}

void OnRecordDTBoard(CShell& shell, const SCommandContext& c)
{
    OpenAcqWindow(shell, c, CMainFrame::kGenBoardTemplate, [](CAcqDoc& acq) {
        acq.m_eInterface = eIfDTGeneral;
        acq.SetTitle("DT data acquisition");
    });
}

}   // namespace

void RegisterAcqRecordCommands(CCommandTable& table, CShell& shell)
{
    // DT board, Microphone input and Arduino are greyed while a recording window each of them made is
    // open (one that Load from config made does not count); Refractory protocol and Load from config
    // open a new window at each use.
    table.Add(
        {SCommand(ID_RECORD_DT_BOARD, ECommandRule::Always, [&shell](SCommandContext& c) { OnRecordDTBoard(shell, c); })
             .OwnWindows(EWindowRule::DisabledWhileOpen),
         SCommand(ID_RECORD_LOAD_CONFIG, ECommandRule::Always,
                  [&shell](SCommandContext& c) { OnRecordLoadConfig(shell, c); })
             .OwnWindows(EWindowRule::NewEachUse),
         {ID_FILE_LOAD_ACQ_CONFIG, ECommandRule::Document,
          [&shell](SCommandContext&) {
              if (CAcqView* view = ActiveAcqView(shell)) view->OnFileLoadConfig();
          },
          [&shell](SCommandContext&, QAction& action) {
              // In a recording window while nothing records.
              action.setEnabled(ActiveAcqView(shell) != nullptr && g_eAcqState == eAcqIdle);
          }},
         {ID_FILE_SAVE_CONFIG, ECommandRule::Document,
          [&shell](SCommandContext&) {
              if (CAcqView* view = ActiveAcqView(shell)) view->OnFileSaveConfig();
          },
          [&shell](SCommandContext&, QAction& action) {
              action.setEnabled(ActiveAcqView(shell) != nullptr && g_eAcqState == eAcqIdle);
          }}});
    // File > Save Data > All and Visible: a recording window's recording, saved while nothing records
    // and something was recorded (File > Save, the recording document's own, saves all).
    for (const int id : {ID_SAVE_DATA_ALL, ID_SAVE_DATA_VISIBLE})
        table.Add({{id, ECommandRule::Document,
                    [&shell, id](SCommandContext&) {
                        if (CAcqView* view = ActiveAcqView(shell))
                            view->SaveFromMenu(id == ID_SAVE_DATA_ALL ? kSaveAllCommand : kSaveVisibleCommand);
                    },
                    [&shell](SCommandContext&, QAction& action) {
                        const CAcqView* view = ActiveAcqView(shell);
                        action.setEnabled(view && view->CanSaveRecording());
                    }}});
    // File > Hardware capabilities: what the board of the active board recording can do, or what the
    // sound input is.
    table.Add({{ID_HARDWARE_CAPS, ECommandRule::Always,
                [&shell](SCommandContext&) {
                    if (CDTAcqView* view = ActiveBoardView(shell))
                        view->OnHardwareCapabilities();
                    else if (auto* mic = dynamic_cast<CMicAcqView*>(ActiveAcqView(shell)))
                        mic->OnHardwareCaps();
                },
                [&shell](SCommandContext&, QAction& action) {
                    action.setEnabled(ActiveBoardView(shell) != nullptr ||
                                      dynamic_cast<CMicAcqView*>(ActiveAcqView(shell)) != nullptr);
                }}});
    table.Add(SCommand(ID_RECORD_MICROPHONE, ECommandRule::Always, [&shell](SCommandContext& c) {
                  OnRecordMicrophone(shell, c);
              }).OwnWindows(EWindowRule::DisabledWhileOpen));
    table.Add(SCommand(ID_RECORD_REFRACTORY, ECommandRule::Always, [&shell](SCommandContext& c) {
                  OnRecordRefractory(shell, c);
              }).OwnWindows(EWindowRule::NewEachUse));
    table.Add(SCommand(ID_RECORD_ARDUINO, ECommandRule::Always, [&shell](SCommandContext& c) {
                  OnRecordArduino(shell, c);
              }).OwnWindows(EWindowRule::DisabledWhileOpen));
}
