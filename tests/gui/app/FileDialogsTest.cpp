// Where the file dialogs start, through the menus with the program's own dialogs (offscreen, the
// settings in a test folder): File > Open in the folder last opened from or saved to, kept in the
// settings between runs; File > Save As beside the document with its name proposed, the file
// written there; an open dialog with nothing used yet in the home folder, never the program's
// working folder.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <filesystem>

#include "app/FileDialogs.h"
#include "app/MainFrame.h"
#include "kit/FileComment.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

namespace fs = std::filesystem;

namespace {

struct SSeen {
    QString folder;
    QString name;   // the file name box
    QString title;
};

// Notes where a file dialog starts, then picks path (empty: Cancel) as a user does: the whole path
// typed into the file name box, then the Open or Save button. (Choosing through selectFile() would
// leave the box as it is once it has the focus, and the dialog would stay open on an empty name.) A
// dialog that stays open fails the test and is cancelled, so that the command returns.
std::function<void(QWidget*)> FileDialog(SSeen& seen, const QString& path)
{
    return [&seen, path](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
        seen.folder = QDir(dlg->directory()).absolutePath();
        seen.title = dlg->windowTitle();
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit) seen.name = edit->text();
        if (path.isEmpty()) return dlg->reject();
        auto* buttons = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* ok = buttons
                              ? buttons->button(dlg->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                             : QDialogButtonBox::Open)
                              : nullptr;
        if (edit && ok) {
            edit->setText(path);
            ok->click();
        }
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
            dlg->reject();
        }
    };
}

}   // namespace

class FileDialogsTest : public ShellTest {
protected:
    FileDialogsTest() { m_Register = nullptr; }   // the program's own document classes
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Host.reset();   // the program's own dialogs
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        QDir(m_Dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_Dir.path()).mkpath(QStringLiteral("other"));
        m_Data = QDir(m_Dir.path()).absoluteFilePath(QStringLiteral("data"));
        m_Other = QDir(m_Dir.path()).absoluteFilePath(QStringLiteral("other"));
        const std::string rec = WriteTwoTraceRecording(m_Dir, 2, "rec");
        m_Rec = m_Data + QStringLiteral("/rec.skmr-dat");
        fs::rename(rec, m_Rec.toStdString());
        const std::string second = WriteTwoTraceRecording(m_Dir, 2, "second");
        m_Second = m_Other + QStringLiteral("/second.skmr-dat");
        fs::rename(second, m_Second.toStdString());
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // Runs a menu item while the dialogs it opens are answered in order.
    void Menu(const QStringList& path, std::vector<std::function<void(QWidget*)>> answers)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path);
        ASSERT_TRUE(a && a->isEnabled()) << path.join(QLatin1Char('/')).toStdString();
        CModalSequence sequence(std::move(answers));
        a->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(sequence.Done()) << path.join(QLatin1Char('/')).toStdString();
    }
    static QString Kept() { return QSettings().value(QStringLiteral("File dialogs/Last folder")).toString(); }

    QString m_Data, m_Other, m_Rec, m_Second;
};

TEST_F(FileDialogsTest, OpenStartsWhereTheUserLastOpenedOrSavedAndKeepsItInTheSettings)
{
    // Nothing used yet: the home folder, not the folder the program was started from.
    SSeen seen;
    Menu({QStringLiteral("File"), QStringLiteral("Open...")}, {FileDialog(seen, {})});
    EXPECT_EQ(seen.title, QStringLiteral("Select Files to Open"));
    EXPECT_EQ(seen.folder, QDir::home().absolutePath());
    EXPECT_NE(seen.folder, QDir::current().absolutePath());

    // A file opened through the dialog: the next open starts in its folder, kept in the settings
    // file of the test folder.
    Menu({QStringLiteral("File"), QStringLiteral("Open...")}, {FileDialog(seen, m_Rec)});
    ASSERT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_EQ(Kept(), m_Data);
    EXPECT_TRUE(QFile::exists(m_Settings.Path() + QStringLiteral("/Pendrell Applications/Skelmora.conf")));
    Menu({QStringLiteral("File"), QStringLiteral("Open...")}, {FileDialog(seen, m_Second)});
    EXPECT_EQ(seen.folder, m_Data);
    EXPECT_EQ(seen.name, QString());   // an open proposes no name
    EXPECT_EQ(Kept(), m_Other);

    // With no document open, Open starts in the last folder the settings keep.
    m_Shell.CloseAllDocuments();
    QApplication::processEvents();
    EXPECT_EQ(CFileDialogs::LastFolder(), m_Other);
    Menu({QStringLiteral("File"), QStringLiteral("Open...")}, {FileDialog(seen, {})});
    EXPECT_EQ(seen.folder, m_Other);

    // A folder that has gone since is not offered.
    QDir(m_Other).removeRecursively();
    Menu({QStringLiteral("File"), QStringLiteral("Open...")}, {FileDialog(seen, {})});
    EXPECT_EQ(seen.folder, QDir::home().absolutePath());
}

TEST_F(FileDialogsTest, SaveAsStartsBesideTheDocumentWithItsNameAndWritesThere)
{
    // The last folder used is elsewhere: a save still goes beside the document.
    CFileDialogs::RememberFolderOf(m_Second);
    ASSERT_NE(m_Shell.OpenDocumentFile(m_Rec.toStdString()), nullptr);
    CFileDialogs::RememberFolderOf(m_Second);
    QApplication::processEvents();
    SSeen seen;
    const QString copy = m_Data + QStringLiteral("/copy.skmr-dat");
    Menu({QStringLiteral("File"), QStringLiteral("Save As...")}, {FileDialog(seen, copy), [](QWidget* w) {
                                                                      auto* comment = qobject_cast<CFileComment*>(w);
                                                                      ASSERT_NE(comment, nullptr)
                                                                          << w->metaObject()->className();
                                                                      comment->accept();
                                                                  }});
    EXPECT_EQ(seen.folder, m_Data);
    EXPECT_EQ(seen.name, QStringLiteral("rec.skmr-dat"));
    // Written where it was asked for, and opened.
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(Kept(), m_Data);
    bool opened = false;
    for (CDocument* d : m_Shell.DocManager().GetAllDocuments())
        opened = opened || QString::fromStdString(d->GetPathName()) == copy;
    EXPECT_TRUE(opened);

    // Cancel in the dialog writes nothing and keeps the last folder.
    CFileDialogs::RememberFolderOf(m_Second);
    Menu({QStringLiteral("File"), QStringLiteral("Save As...")}, {FileDialog(seen, {})});
    EXPECT_EQ(seen.name, QStringLiteral("copy.skmr-dat"));   // the active document is the copy now
    EXPECT_EQ(Kept(), m_Other);
}

TEST(FileDialogNames, TheProposedExtensionComesFromTheDialog)
{
    const struct {
        const char* filter;
        const char* defaultExt;
        const char* expected;
    } cases[] = {
        {"Skelmora (*.skmr-dat);;text (*.txt)", "", "skmr-dat"},   // the first filter's extension
        {"text (*.txt);;all files (*.*)", "csv", "csv"},           // the default extension first
        {"graphics (*.svg *.eps)", "", ""},                        // two extensions: none proposed
        {"all files (*)", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SFileDialogRequest r;
        r.filter = QString::fromLatin1(c.filter);
        r.defaultExt = QString::fromLatin1(c.defaultExt);
        EXPECT_EQ(ProposedExtension(r), QString::fromLatin1(c.expected)) << c.filter;
    }
}
