#include "WindowTour.h"

#include "ChoiceWalk.h"
#include "ShellDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QWizard>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/FileTypes.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "app/SettingsRegistry.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventChans.h"
#include "doc/Marker.h"
#include "formats/FormatRegistry.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "kit/SpinButton.h"
#include "registry/MultiBatch.h"
#include "support/ClipCheck.h"
#include "support/Fixtures.h"
#include "support/RadioCheck.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

// The screen the tour expects (xvfb-run -s "-screen 0 1280x800x24").
constexpr int kScreenWidth = 1280, kScreenHeight = 800;
// The recording, copied into the tour's folder so that what the commands write stays there.
constexpr const char* kFixture = "smr/motor_units.smr";
// Windows opened from inside windows are looked at this many deep.
constexpr int kMostDepth = 2;
// Text on the clipboard before each command, in the form the paste commands take.
constexpr const char* kClipboardText = "1\t2\n3\t4\n5\t6\n";

// Commands that would end the program.
bool NotRun(int id)
{
    return id == ID_APP_EXIT || id == ID_FILE_MRU_FILE1;
}

// Commands that have nothing to do on the tour's recording as the tour leaves it: Same scale finds
// its axes at one scale (the scales the tour gives them do not survive to the command); Reset label
// positions finds every cursor label where it puts them, since the tour drags none.
bool NothingToDo(int id)
{
    return id == ID_TRACE_SAME_SCALE || id == ID_CURSOR_RESET_LABELS;
}

// Messages recorded and answered by default; documents from the program's own factory; every file a
// command asks to write goes to the tour's folder, under the extension the command proposes.
using CTourHost = CDriverHost;

std::string Title(const QWidget* w)
{
    const QString t = w->windowTitle();
    return t.isEmpty() ? std::string(w->metaObject()->className()) : t.toStdString();
}

class CTour {
public:
    explicit CTour(STourResult& result) : m_Result(result) {}

    void Run()
    {
        const modal_answers::CStandingAnswer standing;   // every modal window is looked at, then closed
        CTempSettings settings;
        QTemporaryDir dir;
        m_Source = (std::filesystem::path(dir.path().toStdString()) / "motor_units.smr").string();
        std::filesystem::copy_file(skmtest::FixturesDir() + "/" + kFixture, m_Source);
        CShell shell;
        m_pShell = &shell;
        CShell::SStartOptions options;
        options.showFrame = true;
        if (!shell.InitInstance({}, options)) {
            m_Result.skipped = "the shell did not start";
            return;
        }
        m_Out = (std::filesystem::path(dir.path().toStdString()) / "written").string();
        std::filesystem::create_directory(m_Out);
        CTourHost host(*shell.QtHost(), m_Out, true);
        m_pHost = &host;
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        shell.MainFrame()->setGeometry(shell.MainFrame()->screen()->availableGeometry());
        shell.MainFrame()->show();
        shell.MainFrame()->activateWindow();
        (void)QTest::qWaitForWindowExposed(shell.MainFrame());
        QTimer visit, tidy;
        visit.setInterval(5);
        tidy.setInterval(5);
        QObject::connect(&visit, &QTimer::timeout, [this] { VisitModal(); });
        QObject::connect(&tidy, &QTimer::timeout, [this] { Tidy(); });
        visit.start();
        tidy.start();
        if (!Open()) {
            m_Result.skipped = "the recording did not open";
            return;
        }
        // The main window's own boxes (the axes' limits, the view's times) on the recording as it opens.
        for (const std::string& n : NoisyNumbersShown(shell.MainFrame())) Note(m_Result.noisy, "Main window: " + n);
        TryTypedValues(shell.MainFrame(), "Main window", Said(), m_Result.typed);
        CCommandTable& commands = shell.Commands();
        // SKM_TOUR_ONLY names a part of the menu paths to visit (the rest, and the writers' pass, left
        // out): a quicker look at a few windows while working on them.
        const QString only = qEnvironmentVariable("SKM_TOUR_ONLY");
        for (int id : commands.Ids()) {
            if (NotRun(id) || commands.Actions(id).empty()) continue;
            if (!only.isEmpty() && !MenuPath(*commands.Action(id)).contains(only)) continue;
            if (!ReadyDocument()) {
                m_Result.stopped = "the tour stopped after " + m_Where + ": the recording did not open again";
                break;
            }
            commands.UpdateAll();
            QAction* item = commands.Action(id);
            if (!item->isEnabled()) continue;
            RunCommand(id, *item);
        }
        // The writers' pass: the commands of the File and Edit menus (where a recording is saved and
        // exported) and of the event channels' files run again with their dialogs accepted, so that
        // each writes what its defaults write.
        m_bAccept = true;
        for (int id : commands.Ids()) {
            if (!only.isEmpty()) break;
            if (NotRun(id) || id == ID_FILE_CLOSE || commands.Actions(id).empty()) continue;
            const QString path = MenuPath(*commands.Action(id));
            if (!path.startsWith(QLatin1String("File/")) && !path.startsWith(QLatin1String("Edit/")) &&
                !path.startsWith(QLatin1String("Event edit/File/")))
                continue;
            if (path.startsWith(QLatin1String("File/Record"))) continue;
            if (!ReadyDocument()) {
                m_Result.stopped = "the writers' pass stopped after " + m_Where + ": the recording did not open again";
                break;
            }
            commands.UpdateAll();
            QAction* item = commands.Action(id);
            if (!item->isEnabled()) continue;
            m_Where = path.toStdString();
            item->trigger();
            QApplication::processEvents();
            LookAtModelessWindows();
            ReadBackWrittenFiles();
        }
        m_bAccept = false;
        visit.stop();
        tidy.stop();
        for (const QPointer<QWidget>& w : TopLevelWindows())
            if (w && w != shell.MainFrame() && w->isVisible()) w->close();
        ClearModified();
        shell.CloseAllDocuments();
        QApplication::processEvents();
        m_pHost = nullptr;
    }

private:
    // The recording, open and active, with events in three channels and a marker; its view on a
    // stretch of 400 ms in the middle. False when it does not open.
    bool Open()
    {
        m_bOpening = true;
        CDocument* d = m_pShell->OpenDocumentFile(m_Source);
        m_bOpening = false;
        m_pDoc = d ? d->AsDataDoc() : nullptr;
        if (!m_pDoc) return false;
        // Channel a holds the spikes of both units (as a threshold detection finds them), so that the
        // sorter's wizard finds clusters; channels a to c hold events.
        // (an event both channels hold is added once: a file that holds one event twice is a fault the
        // tour looks for).
        const CEventChan& second = *m_pDoc->GetEventChan(1);
        if (m_pDoc->GetNumEvents(0) > 0) {
            std::set<std::pair<int, int>> held;
            for (int e = 0; e < m_pDoc->GetNumEvents(0); ++e)
                held.insert({m_pDoc->GetEventStart(0, e), m_pDoc->GetEventEnd(0, e)});
            for (int e = 0; e < second.GetNumEvents(); ++e)
                if (held.insert({m_pDoc->GetEventStart(1, e), m_pDoc->GetEventEnd(1, e)}).second)
                    m_pDoc->EventChans().AddEvent(0, std::make_unique<CEventSK>(*second.GetEvent(e)));
        }
        for (int c = 0; c < 3; ++c)
            if (m_pDoc->GetNumEvents(c) == 0)
                for (int k = 0; k < 40; ++k) {
                    const int at = (k + 1) * int(m_pDoc->GetNumSamples(0) / 42) + 17 * c;
                    m_pDoc->EventChans().AddEvent(c, std::make_unique<CEventSK>(at, at + 20, float(k), k % 3, 0));
                }
        m_pDoc->AddMarker(new CMarker(m_pDoc->GetDuration() / 2, "tour"));
        m_pDoc->EventChans().SetEventChanDisplayPos(0, 0.3);   // away from its default place
        QApplication::processEvents();
        ResetView();
        // Two vertical cursors and a horizontal one in the stretch shown.
        if (CSkelmora* view = View()) {
            const double mid = m_pDoc->GetDuration() / 2;
            view->AddVertCursorAtTime(mid - 100.0);
            view->AddVertCursorAtTime(mid + 100.0);
            view->AddHorzCursorAtValue(0.0f, 0);
        }
        m_pDoc->SetModifiedFlag(false);
        QApplication::processEvents();
        m_DocState = DocumentState();
        if (qEnvironmentVariableIsSet("SKM_TOUR_SHOT"))
            m_pShell->MainFrame()->grab().save(qEnvironmentVariable("SKM_TOUR_SHOT"));
        return true;
    }
    CSkelmora* View() const { return qobject_cast<CSkelmora*>(m_pShell->Commands().Host().ActiveMainView()); }
    void ResetView()
    {
        if (CSkelmora* view = View()) {
            const double mid = m_pDoc->GetDuration() / 2;
            view->SetTimeWindow({mid - 200.0, mid + 200.0});
            // The visible axes at ranges 1, 2, 3 ... times 5.
            int k = 0;
            for (int p = 0; p < kViewMaxTraces; ++p)
                if (CVertAxis* axis = view->GetAxis(p); axis && view->IsAxisVisible(p)) {
                    ++k;
                    axis->m_Max = 5.0 * k;
                    axis->m_Min = -5.0 * k;
                    axis->UpdateData(false);
                }
            view->ChangedVertDisp();
        }
        QApplication::processEvents();
    }
    std::string DocumentState() const
    {
        std::string s = std::to_string(m_pDoc->GetNumTraces()) + "/" + std::to_string(m_pDoc->GetNumSamples(0)) + "/" +
                        std::to_string(m_pDoc->GetNumMarkers()) + "/" + std::to_string(m_pDoc->GetTotalAnnotations()) +
                        "/";
        for (int c = 0; c < 999; ++c)
            if (const int n = m_pDoc->GetNumEvents(c)) s += std::to_string(c) + ":" + std::to_string(n) + ",";
        if (CSkelmora* view = View())
            s += "/" + std::to_string(view->GetNumVertCursors()) + "/" + std::to_string(view->GetNumHorzCursors());
        return s;
    }
    void ClearModified()
    {
        for (CDocument* d : m_pShell->DocManager().GetAllDocuments()) d->SetModifiedFlag(false);
    }
    // The recording as it was opened, or false when it cannot be had again.
    bool ReadyDocument()
    {
        const auto docs = m_pShell->DocManager().GetAllDocuments();
        const bool same = docs.size() == 1 && docs.front() == m_pDoc && m_pShell->GetActiveDocument() == m_pDoc &&
                          m_pDoc->GetPathName() == m_Source && !m_pDoc->IsModified() && DocumentState() == m_DocState;
        if (same) {
            ResetView();
            return true;
        }
        ClearModified();
        m_pShell->CloseAllDocuments();
        QApplication::processEvents();
        // The program-wide choices a command may have changed (the initial view of an open) as the
        // program starts with them.
        TemplateOpenMode = 0;
        LoadHeaderIfAvailable = 1;
        return Open();
    }

    // What a user could see of the program: windows, messages, the document, the view, the status bar,
    // check marks, the clipboard.
    std::string Seen()
    {
        std::string s = std::to_string(m_Acts) + "|" + std::to_string(m_pHost->Shown()) + "|";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w)) s += std::to_string(quintptr(w)) + ",";
        for (CDocument* d : m_pShell->DocManager().GetAllDocuments()) s += d->GetTitle() + ",";
        s += "|" + std::to_string(quintptr(m_pShell->GetActiveDocument()));
        if (m_pShell->GetActiveDocument() == m_pDoc && m_pDoc)
            s += "|" + DocumentState() + (m_pDoc->IsModified() ? "m" : "");
        CMainFrame* frame = m_pShell->MainFrame();
        if (auto* view = qobject_cast<CSkelmora*>(m_pShell->Commands().Host().ActiveMainView())) {
            const QImage image = view->grab().toImage();
            s += "|" + std::to_string(view->GetStartTime()) + ":" + std::to_string(view->GetEndTime()) + ":" +
                 std::to_string(qHashBits(image.constBits(), size_t(image.sizeInBytes()))) + ":" +
                 std::to_string(int(view->cursor().shape()));
        }
        s += "|" + frame->statusBar()->currentMessage().toStdString();
        for (int pane : {1, 2})
            if (QLabel* l = frame->StatusPane(pane)) s += "|" + l->text().toStdString();
        s += std::string("|") + (frame->statusBar()->isVisible() ? "s" : "-");
        for (QToolBar* bar : frame->findChildren<QToolBar*>()) s += bar->isVisible() ? "t" : "-";
        for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
            s += "|" + std::to_string(sub->geometry().x()) + "," + std::to_string(sub->geometry().y()) + "," +
                 std::to_string(sub->width()) + "," + std::to_string(sub->height()) + (sub->isMaximized() ? "M" : "");
        s += "|";
        CCommandTable& commands = m_pShell->Commands();
        for (int id : commands.Ids())
            for (QAction* a : commands.Actions(id)) s += a->isChecked() ? "1" : "0";
        // The files beside the recording (a side-car header written).
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_Source).parent_path()))
            if (entry.is_regular_file())
                s += "|" + entry.path().filename().string() + ":" + std::to_string(entry.file_size()) + ":" +
                     std::to_string(entry.last_write_time().time_since_epoch().count());
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        s += "|" + (clip ? clip->formats().join(QLatin1Char(',')).toStdString() + clip->text().toStdString() : "");
        return s;
    }

    void RunCommand(int id, QAction& item)
    {
        const QString path = MenuPath(item);
        m_Where = path.isEmpty() ? std::string(CommandIdName(id) ? CommandIdName(id) : "?") : path.toStdString();
        QApplication::clipboard()->setText(QString::fromLatin1(kClipboardText));
        QApplication::processEvents();
        const std::string before = Seen();
        ++m_Result.commands;
        const bool checkable = item.isCheckable();
        const bool wasChecked = item.isChecked();
        item.trigger();
        QApplication::processEvents();
        QTest::qWait(10);
        LookAtModelessWindows();
        // The check marks as a menu about to show would set them. Choosing the choice already checked
        // (a time unit, a dot size) has nothing to do.
        m_pShell->Commands().UpdateAll();
        if (Seen() == before && !(checkable && wasChecked) && !NothingToDo(id)) m_Result.silent.push_back(m_Where);

        ReadBackWrittenFiles();
        // A mouse mode the command started ends as Escape ends it.
        if (CSkelmora* view = View(); view && !m_pShell->MainFrame()->StatusPane(1)->text().isEmpty()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view, &escape);
            QApplication::processEvents();
        }
        // A toggle is put back, so that the next commands find the view as it was.
        if (checkable && item.isEnabled() && item.isChecked() != wasChecked) {
            item.trigger();
            QApplication::processEvents();
        }
        LookAtModelessWindows();
    }

    // Each file the command wrote, read back as the program reads its kind; then removed.
    void ReadBackWrittenFiles()
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_Out)) {
            const std::string path = entry.path().string(), name = entry.path().filename().string();
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            m_Result.writers.insert(m_Where + " > " + (ext.empty() ? name : ext));
            const std::string fault = ReadBack(path, ext, m_WrittenInside.count(name) != 0);
            if (!fault.empty()) Note(m_Result.written, m_Where + ": " + name + " " + fault);
        }
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_Out)) std::filesystem::remove(entry.path(), ec);
        m_WrittenInside.clear();
    }
    // A file written from inside a window (its Save button: a table of results, the list it holds)
    // is read back as what it is: a text table need not open as a recording, a list may be empty.
    std::string ReadBack(const std::string& path, const std::string& ext, bool inside)
    {
        if (inside && (ext == ".txt" || ext == ".csv" || ext == ".asc")) return "";
        try {
            if (ext == ".skmr-evt")
                return m_pDoc->EventChans().LoadEventChannelFile(path) ? "" : "does not load as an event channel";
            if (ext == ".skmr-batch") {
                CMultiBatchSettingsList list;
                return LoadMultiBatchFile(path, list) && (inside || !list.m_Entries.empty())
                           ? ""
                           : "does not load as a batch list";
            }
            if (ext == ".skmr-cfg") {
                const std::string name = ReadSettingsClassName(path);
                if (!CSettingsRegistry::Instance().Contains(name)) return "";   // a recording set-up (text)
                return CSettingsRegistry::Instance().CreateFromFile(path) ? "" : "does not load as settings";
            }
            const SFileType* type = FindFileType(ext);
            if (!type || !*type->m_DocClass) {
                m_Result.unread.insert(ext);
                return "";
            }
            // A reader's questions are answered as their defaults answer them.
            m_bOpening = true;
            std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
            m_bOpening = false;
            if (!doc) return "does not open in the program";
            if (doc->GetNumTraces() < 1 || doc->GetNumSamples(0) < 1) return "opens without samples";
            for (int c = 0; c < 999; ++c) {
                std::set<std::pair<int, int>> seen;
                for (int e = 0; e < doc->GetNumEvents(c); ++e)
                    if (!seen.insert({doc->GetEventStart(c, e), doc->GetEventEnd(c, e)}).second)
                        return "holds an event of channel " + std::to_string(c + 1) + " twice";
            }
            return "";
        } catch (const std::exception& ex) {
            return std::string("does not read back: ") + ex.what();
        }
    }

    // The menu path of the command's item ("Event edit/Burst detect"), or empty.
    static QString MenuPath(const QAction& item)
    {
        QStringList parts{MenuText(item.text())};
        const QMenu* menu = qobject_cast<const QMenu*>(item.parent());
        if (!menu) return {};
        for (; menu; menu = qobject_cast<const QMenu*>(menu->parentWidget())) parts.prepend(MenuText(menu->title()));
        return parts.join(QLatin1Char('/'));
    }

    // The windows a command left open: each looked at, then closed. A window closed on the way takes
    // its own popups and child windows with it, so each one is checked for still being there.
    void LookAtModelessWindows()
    {
        for (const QPointer<QWidget>& window : TopLevelWindows()) {
            QWidget* w = window.data();
            if (!w || w == m_pShell->MainFrame() || !w->isVisible() || w->windowType() == Qt::Popup ||
                w->windowType() == Qt::ToolTip || qobject_cast<QMenu*>(w))
                continue;
            ++m_Acts;
            if (!m_bAccept) Look(w, m_Where + " > " + Title(w), false);
            if (window) window->close();
            QApplication::processEvents();
        }
    }
    static std::vector<QPointer<QWidget>> TopLevelWindows()
    {
        const QWidgetList list = QApplication::topLevelWidgets();
        return {list.begin(), list.end()};
    }

    // The modal window of a command: looked at once, then cancelled.
    void VisitModal()
    {
        if (!m_Inside.empty()) return LookInside();
        if (m_pLooking) return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (w == m_pLastModal) {   // looked at already, and not gone on Cancel: closed again
            Cancel(w);
            return;
        }
        m_pLastModal = w;
        ++m_Acts;
        QPointer<QWidget> window(w);
        if (!m_bAccept) {
            m_pLooking = w;
            Look(w, m_Where + " > " + Title(w), true);
            m_pLooking = nullptr;
        }
        if (!window) return;
        // The questions a recording asks as it opens, and every dialog of the writers' pass, are
        // answered as their default button answers them.
        auto* d = qobject_cast<QDialog*>(window.data());
        if (d && (m_bOpening || m_bAccept))
            d->accept();
        else
            Cancel(window);
    }
    static void Cancel(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    // Popups and mouse modes a command starts are ended as Escape ends them; a dialog opened from the
    // window being looked at (a warning after a click) is cancelled.
    void Tidy()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++m_Acts;
            ++m_Popups;
            popup->close();
        }
        if (QWidget* grabber = QWidget::mouseGrabber()) {
            ++m_Acts;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(grabber, &escape);
        }
        if (!m_Inside.empty()) return LookInside();
        if (!m_pLooking) return;
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != m_pLooking && w->isVisible()) Cancel(w);
    }

    // Tidy runs from a timer, which does not fire again while its own call runs: a window opened from
    // inside a window, looked at from that call, has a timer of its own while it is looked at.
    class CTidying {
    public:
        explicit CTidying(CTour& tour)
        {
            m_Timer.setInterval(5);
            QObject::connect(&m_Timer, &QTimer::timeout, [&tour] { tour.Tidy(); });
            m_Timer.start();
        }

    private:
        QTimer m_Timer;
    };

    // Windows opened from inside a window: by its buttons (Preview, Details, Options ...) and by a
    // right click on its controls. act uses the control; each window it opens, modal or not, is
    // looked at as the command's windows are (up to kMostDepth windows deep), then closed.
    void OpenFrom(const std::string& from, const std::function<void()>& act)
    {
        std::vector<QPointer<QWidget>> before;
        for (const QPointer<QWidget>& w : TopLevelWindows())
            if (w && w->isVisible()) before.push_back(w);
        const std::string outer = m_Inside;
        if (outer.empty()) m_InsideSeen.clear();
        m_Inside = from;
        const std::vector<QPointer<QWidget>> outerBefore = m_Before;
        m_Before = before;
        {
            const CTidying tidying(*this);
            act();
            Settle();
        }
        m_Before = outerBefore;
        m_Inside = outer;
        for (const auto& entry : std::filesystem::directory_iterator(m_Out))
            m_WrittenInside.insert(entry.path().filename().string());
        for (const QPointer<QWidget>& window : TopLevelWindows()) {
            QWidget* w = window.data();
            if (!w || !w->isVisible() || w == m_pShell->MainFrame() || w->windowType() == Qt::Popup ||
                w->windowType() == Qt::ToolTip || qobject_cast<QMenu*>(w) || qobject_cast<QMessageBox*>(w) ||
                std::find(before.begin(), before.end(), window) != before.end())
                continue;
            m_Opened.push_back(Title(w));
            ++m_Depth;
            LookOnce(w, from + " > " + Title(w), false);
            --m_Depth;
            if (window) window->close();
            QApplication::processEvents();
        }
    }
    // The modal window a control opened (from a timer, while the control's action runs): looked at,
    // then cancelled; a message is only closed.
    void LookInside()
    {
        QWidget* w = QApplication::activeModalWidget();
        // The window whose control acts, and those behind it, are not opened by it.
        if (!w || !w->isVisible() || w == m_pLooking ||
            std::find(m_Before.begin(), m_Before.end(), QPointer<QWidget>(w)) != m_Before.end())
            return;
        QPointer<QWidget> window(w);
        if (qobject_cast<QMessageBox*>(w) || m_InsideSeen.count(w)) {
            ++m_Acts;
            Cancel(w);
            return;
        }
        m_InsideSeen.insert(w);
        m_Opened.push_back(Title(w));
        const std::string from = m_Inside;
        m_Inside.clear();   // what this window opens in turn is its own look's
        const QPointer<QWidget> outer = m_pLooking;
        m_pLooking = w;
        ++m_Depth;
        {
            const CTidying tidying(*this);
            LookOnce(w, from + " > " + Title(w), true);
        }
        --m_Depth;
        m_pLooking = outer;
        m_Inside = from;
        if (window) Cancel(window);
    }
    // A window opened from inside another, looked at in full once per window it was opened from (the
    // spin properties, one dialog of the kit for every spin, once).
    void LookOnce(QWidget* w, const std::string& where, bool modal)
    {
        const std::string outer = where.substr(0, where.rfind(" > "));
        const std::string kind = std::string(w->metaObject()->className()) + "|" + Title(w) +
                                 (qobject_cast<CNumericSpinCntrlDblProps*>(w) ? "" : "|" + outer);
        if (m_InsideLooked.insert(kind).second)
            Look(w, where, modal);
        else
            m_Result.windows.insert(where);
    }

    // Each push button of the window that is not one of its closers, pressed once per kind of window
    // and page (a wizard's pages are reached through its Next button).
    void LookBehindButtons(QWidget* w, const std::string& where)
    {
        if (m_Depth >= kMostDepth || qobject_cast<QWizard*>(w) || !m_ButtonsTried.insert(WindowKind(w, where)).second)
            return;
        const QPointer<QWidget> alive(w);
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->window() == w && !qobject_cast<QDialogButtonBox*>(b->parentWidget()) && !b->menu() &&
                !Closers().contains(MenuText(b->text())))
                buttons.emplace_back(b);
        for (const QPointer<QPushButton>& b : buttons) {
            if (!alive || !w->isVisible()) return;
            if (!b || !b->isVisibleTo(w) || !b->isEnabled()) continue;
            const QString text = MenuText(b->text()).simplified();
            OpenFrom(where + " > button '" + (text.isEmpty() ? b->toolTip().left(40) : text).toStdString() + "'", [b] {
                if (b) b->click();
            });
        }
    }
    static const QStringList& Closers()
    {
        static const QStringList closers{QStringLiteral("OK"),   QStringLiteral("Cancel"), QStringLiteral("Close"),
                                         QStringLiteral("Done"), QStringLiteral("Exit"),   QStringLiteral("Finish"),
                                         QStringLiteral("Help"), QStringLiteral("Quit")};
        return closers;
    }

    // A right click on the arrows of each spin: a numeric box's opens the spin properties; no spin's
    // gives the box's menu of text commands.
    void LookAtSpinMenus(QWidget* w, const std::string& where)
    {
        QWindow* handle = w->windowHandle();
        if (!handle || !m_SpinsTried.insert(WindowKind(w, where)).second) return;
        const QPointer<QWidget> alive(w);
        std::vector<QPointer<CSpinButton>> spins;
        for (CSpinButton* s : w->findChildren<CSpinButton*>())
            if (s->window() == w) spins.emplace_back(s);
        for (const QPointer<CSpinButton>& s : spins) {
            if (!alive || !w->isVisible()) return;
            if (!s || !s->isVisibleTo(w) || !s->isEnabled()) continue;
            const bool numeric = qobject_cast<CNumericEditWithSpin*>(s->parentWidget()) != nullptr;
            const std::string box = "the arrows of box '" + BoxName(s->parentWidget(), w) + "'";
            const QPoint up = s->mapTo(w, QPoint(s->width() / 2, 2));
            const int popups = m_Popups;
            m_Opened.clear();
            OpenFrom(where + " > right click on " + box,
                     [handle, up] { QTest::mouseClick(handle, Qt::RightButton, {}, up); });
            ++m_Result.spins;
            const bool menu = m_Popups != popups;
            const bool properties =
                std::find(m_Opened.begin(), m_Opened.end(), "Spin Control Properties") != m_Opened.end();
            if (numeric && !properties)
                Note(m_Result.reach, where + ": a right click on " + box +
                                         (menu ? " gives the box's menu of text commands" : " opens nothing") +
                                         ", not the spin properties");
            else if (!numeric && menu)
                Note(m_Result.reach, where + ": a right click on " + box + " gives the box's menu of text commands");
        }
    }

    // A window and every page of it: a wizard's pages through its own Next button, each tab; a modal
    // dialog at last given bad values and OK (which may close it).
    void Look(QWidget* w, const std::string& where, bool modal)
    {
        const QPointer<QWidget> alive(w);
        Settle();
        if (auto* wizard = qobject_cast<QWizard*>(w)) {
            for (int page = 0; page < 20 && w->isVisible(); ++page) {
                const QString title = wizard->currentPage() ? wizard->currentPage()->title() : QString();
                LookAtPage(w, where + (title.isEmpty() ? "" : " > " + title.toStdString()));
                if (!NextPage(*wizard)) break;
                Settle();
            }
            return;
        }
        LookAtPage(w, where);
        // A window may close itself through one of its own buttons.
        if (!alive) return;
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(w)) continue;
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown || !tabs->isTabEnabled(i)) continue;
                tabs->setCurrentIndex(i);
                Settle();
                LookAtPage(w, where + " > " + tabs->tabText(i).remove(QLatin1Char('&')).toStdString());
            }
            tabs->setCurrentIndex(shown);
        }
        if (modal && alive && w->isVisible()) TryOkWithBadValues(w, where, Said(), m_Result.typed);
    }
    // Goes on to the wizard's next page through its Next button; when the page refuses, its own buttons
    // are pressed one by one (the work a page asks for before Next: reading spikes, making templates)
    // and Next is tried again after each. False when no next page is reached.
    bool NextPage(QWizard& wizard)
    {
        const int id = wizard.currentId();
        const auto next = [&] {
            QAbstractButton* button = wizard.button(QWizard::NextButton);
            if (!button || !button->isVisible() || !button->isEnabled()) return false;
            QTest::mouseClick(button, Qt::LeftButton);
            (void)QTest::qWaitFor([&] { return wizard.currentId() != id || !wizard.isVisible(); }, 200);
            return wizard.currentId() != id;
        };
        if (next()) return true;
        QWizardPage* page = wizard.currentPage();
        if (!page) return false;
        const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
        for (QPushButton* b : buttons) {
            if (!wizard.isVisible() || wizard.currentId() != id) break;
            if (!b->isVisibleTo(page) || !b->isEnabled()) continue;
            QTest::mouseClick(b, Qt::LeftButton);
            Settle();
            if (next()) return true;
        }
        if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
            for (const auto& m : m_pHost->messages) std::cerr << "wizard message: " << m.text << "\n";
        return wizard.currentId() != id;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QTest::qWait(20);
    }
    void LookAtPage(QWidget* w, const std::string& where)
    {
        if (!w->isVisible()) return;
        m_Result.windows.insert(where);
        // The window with the frame a desktop puts round it (its own when the platform knows it, else
        // 16 x 40 px, as the dialogs reckon it) within the screen; its client area on the screen.
        const QRect screen = w->screen()->availableGeometry();
        QMargins margins = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
        if (margins.isNull()) margins = QMargins(8, 32, 8, 8);
        const QRect frame = w->geometry().marginsAdded(margins);
        const std::string size = std::to_string(frame.width()) + " x " + std::to_string(frame.height());
        if (frame.width() > kScreenWidth || frame.height() > kScreenHeight || frame.width() > screen.width() ||
            frame.height() > screen.height())
            Note(m_Result.fit, where + ": opens at " + size + " px with its frame, beyond the 1280 x 800 screen");
        else if (!screen.contains(w->geometry()))
            Note(m_Result.fit, where + ": opens at (" + std::to_string(w->x()) + ", " + std::to_string(w->y()) +
                                   "), partly off the screen");
        for (const std::string& c : CutControls(w)) Note(m_Result.fit, where + ": " + c);
        for (const std::string& c : ClippedTexts(w)) Note(m_Result.texts, where + ": " + c);
        for (const std::string& n : NoisyNumbersShown(w)) Note(m_Result.noisy, where + ": " + n);
        const QPointer<QWidget> alive(w);
        TryTypedValues(w, where, Said(), m_Result.typed);
        if (!alive || !w->isVisible()) return;
        // Exclusive choices: once per window class and page.
        if (m_RadiosTried.insert(WindowKind(w, where)).second) {
            const auto groups = RadioGroups(w);
            m_Result.radioGroups += int(groups.size());
            const auto said = [this] { return m_pHost->Shown(); };
            for (const std::string& f : RadioFaults(w, said)) Note(m_Result.radios, where + ": " + f);
        }
        if (!alive || !w->isVisible()) return;
        WalkChoices(w, where, *m_pHost, m_Result.walk);
        if (!alive || !w->isVisible()) return;
        LookAtSpinMenus(w, where);
        if (!alive || !w->isVisible()) return;
        LookBehindButtons(w, where);
    }
    // What the program said so far through the host.
    std::function<std::size_t()> Said()
    {
        return [this] { return m_pHost->Shown(); };
    }
    static void Note(std::vector<std::string>& list, const std::string& finding)
    {
        if (std::find(list.begin(), list.end(), finding) == list.end()) list.push_back(finding);
    }

    STourResult& m_Result;
    CShell* m_pShell = nullptr;
    CTourHost* m_pHost = nullptr;
    CDataDoc* m_pDoc = nullptr;
    std::string m_Source, m_DocState, m_Where, m_Out;
    QPointer<QWidget> m_pLooking, m_pLastModal;
    std::set<std::string> m_RadiosTried, m_SpinsTried, m_ButtonsTried, m_InsideLooked;
    std::string m_Inside;                      // the control whose action is under way (OpenFrom), else empty
    std::set<const QWidget*> m_InsideSeen;     // modal windows a control opened, looked at already
    std::vector<std::string> m_Opened;         // titles of the windows controls opened
    std::vector<QPointer<QWidget>> m_Before;   // the windows shown before the control acted
    std::set<std::string> m_WrittenInside;     // files written while a control acted
    int m_Depth = 0;                           // windows opened from inside windows being looked at
    int m_Popups = 0;                          // popup menus closed
    long m_Acts = 0;                           // windows looked at, popups closed, mouse modes ended
    bool m_bOpening = false;
    bool m_bAccept = false;   // the writers' pass: dialogs are accepted, not looked at
};

}   // namespace

bool Looked(const STourResult& r, const std::string& part)
{
    return std::any_of(r.windows.begin(), r.windows.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

const STourResult& WindowTour()
{
    static STourResult result;
    static bool done = false;
    if (done) return result;
    done = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        result.skipped = "runs under the X platform only (the test test_gui_app_x runs it in Xvfb at 1280 x 800)";
        return result;
    }
    if (!skmtest::HaveFixtures()) {
        result.skipped = skmtest::FixturesMissingText();
        return result;
    }
    CTour(result).Run();
    return result;
}
