// Every dialog and window that the menus open on a recording with events, offscreen: no label, button,
// box or list shows its text cut (its text's width against the room its widget gives it). Each modal
// dialog is looked at as it shows and then cancelled; each window that a command opens is looked at
// and closed. The WAV file's information shows its sample interval whole.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <set>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "formats/EDFAnnotLayout.h"
#include "platform/WavFile.h"
#include "support/ClipCheck.h"
#include "support/TransformShellFixture.h"

namespace {

// Commands that end the program or its document, or that reach hardware.
const std::set<int> kNotWalked = {ID_APP_EXIT,           ID_FILE_CLOSE,      ID_FILE_PRINT,
                                  ID_RECORD_MICROPHONE,  ID_RECORD_DT_BOARD, ID_RECORD_ARDUINO,
                                  ID_RECORD_LOAD_CONFIG, ID_FILE_MRU_FILE1,  ID_RECORD_REFRACTORY};

// Looks at each modal dialog or popup that shows, once, and closes it.
class CDialogWalker {
public:
    CDialogWalker()
    {
        m_Timer.setInterval(2);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            // A drag or mouse mode that a command starts waits for the mouse: Escape ends it.
            if (QWidget* grabber = QWidget::mouseGrabber()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(grabber, &escape);
            }
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            Look(w);
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        m_Timer.start();
    }
    void Look(QWidget* w)
    {
        if (!w->isVisible()) return;
        seen.insert(w->windowTitle().toStdString());
        for (const std::string& c : ClippedTexts(w)) cut.insert(c);
    }
    std::set<std::string> seen;
    std::set<std::string> cut;

private:
    QTimer m_Timer;
};

}   // namespace

class DialogClippingTest : public TransformShellTest {};

TEST_F(DialogClippingTest, NoDialogOfTheMenusCutsALabelOrANumber)
{
    for (int chan : {0, 1})
        for (int at = 100; at < 1900; at += 150)
            m_Doc->EventChans().AddEvent(chan, std::make_unique<CEventSK>(at, at + 5, 0.0f, 0, 0));
    CMainFrame* frame = m_Shell.MainFrame();
    CCommandTable& commands = m_Shell.Commands();
    CDialogWalker walker;
    int walked = 0;
    for (int id : commands.Ids()) {
        if (kNotWalked.count(id)) continue;
        if (!m_Shell.GetActiveDocument()) m_Shell.OpenDocumentFile(m_Path);
        commands.UpdateAll();
        QAction* item = commands.Action(id);
        if (!item || !item->isEnabled()) continue;
        ++walked;
        item->trigger();
        QApplication::processEvents();
        // The windows the command left open (modeless windows, graphs, reports).
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == frame || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
                continue;
            walker.Look(w);
            w->close();
        }
        QApplication::processEvents();
    }
    EXPECT_GT(walked, 150);
    // Among them the dialogs whose numbers and labels were cut.
    EXPECT_TRUE(walker.seen.count("Discrete Wavelet Transform"));
    EXPECT_TRUE(walker.seen.count("FIR Filter"));
    for (const std::string& c : walker.cut) ADD_FAILURE() << c;
}

TEST_F(DialogClippingTest, WavInformationShowsItsSampleIntervalWhole)
{
    // 48 kHz: a sample interval of 0.0208333333333333 ms, 15 significant digits.
    const std::string wav = (std::filesystem::path(m_Dir.path().toStdString()) / "rec48k.wav").string();
    {
        CWavWriter w(wav, MakePcmFormat(1, 48000, 16));
        for (int i = 0; i < 4800; ++i) w.WriteSample16(i % 480 - 240);
        w.Commit();
    }
    ASSERT_NE(m_Shell.OpenDocumentFile(wav), nullptr);
    QAction* info = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Info")});
    ASSERT_NE(info, nullptr);
    QString title, interval;
    std::vector<std::string> cut;
    OnNextModal([&](QWidget* w) {
        title = w->windowTitle();
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->text().startsWith(QStringLiteral("0.0208"))) interval = e->text();
        cut = ClippedTexts(w);
        qobject_cast<QDialog*>(w)->reject();
    });
    info->trigger();
    QApplication::processEvents();
    EXPECT_EQ(title, QStringLiteral("Waveform Audio"));
    EXPECT_EQ(interval, QStringLiteral("0.0208333333333333"));
    for (const std::string& c : cut) ADD_FAILURE() << c;
}

// The question an EDF+ file with many annotation lists asks while it opens: one spelling of "TALs",
// and nothing cut.
TEST(ReaderQuestionTexts, AnnotationLayoutSpellsTALsOneWayAndCutsNothing)
{
    CEDFAnnotLayoutSettings layout;
    layout.m_Text = "This is an EDF+ file that contains one or more TALs.";
    layout.m_TalCount = 12;
    CEDFAnnotLayout dialog(layout);
    dialog.show();
    QApplication::processEvents();
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(b->text().contains(QStringLiteral("TALS"))) << b->text().toStdString();
        EXPECT_FALSE(b->toolTip().contains(QStringLiteral("TALS"))) << b->toolTip().toStdString();
    }
    EXPECT_EQ(dialog.ChoiceButton(1)->text().count(QStringLiteral("TALs")), 1);
    for (const std::string& c : ClippedTexts(&dialog)) ADD_FAILURE() << c;
}
