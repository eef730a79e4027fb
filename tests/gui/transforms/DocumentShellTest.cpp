// The shell's texts about documents: closing modified documents (File > Exit, File > Close) asks one
// question per modified document, naming it, with buttons that say what they do; a modified document's
// window title shows it; File > Save says so in the status bar; the recent files are full paths.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QStatusBar>
#include <QTreeView>
#include <filesystem>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "support/TransformShellFixture.h"

namespace {

struct SQuestion {
    std::string text;
    QStringList buttons;
};

// Answers a question box with the button of that text, noting the question.
std::function<void(QWidget*)> Answer(std::vector<SQuestion>& seen, const QString& button)
{
    return [&seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        SQuestion q{box->text().toStdString(), {}};
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            q.buttons << b->text().remove(QLatin1Char('&'));
            if (q.buttons.back() == button) chosen = b;
        }
        seen.push_back(q);
        ASSERT_NE(chosen, nullptr) << button.toStdString();
        chosen->click();
    };
}

}   // namespace

class CloseQuestionTest : public TransformShellTest {
protected:
    // Another copy of the recording, open.
    CDataDoc* OpenCopy(const std::string& name)
    {
        const std::string path = (std::filesystem::path(m_Path).parent_path() / name).string();
        std::filesystem::copy_file(m_Path, path);
        CDocument* doc = m_Shell.OpenDocumentFile(path);
        return doc ? doc->AsDataDoc() : nullptr;
    }
    QString FrameTitle(CDocument* doc) { return m_Shell.MainFrame()->GetChildFrames(doc).value(0)->windowTitle(); }
};

TEST_F(CloseQuestionTest, ExitAsksOnceForEachModifiedDocumentByName)
{
    CDataDoc* second = OpenCopy("second.skmr-dat");
    CDataDoc* third = OpenCopy("third.skmr-dat");
    ASSERT_TRUE(second && third);
    m_Doc->SetModifiedFlag(true);
    third->SetModifiedFlag(true);
    QApplication::processEvents();
    // The title bar marks the modified documents.
    EXPECT_EQ(FrameTitle(m_Doc), QStringLiteral("*rec.skmr-dat"));
    EXPECT_EQ(FrameTitle(second), QStringLiteral("second.skmr-dat"));
    EXPECT_EQ(FrameTitle(third), QStringLiteral("*third.skmr-dat"));
    EXPECT_EQ(m_Shell.MainFrame()->windowTitle(), QStringLiteral("Skelmora - *third.skmr-dat"));

    // The program's own question boxes, not the recording host's.
    IHost* scripted = SetHost(m_Shell.QtHost());
    QAction* exitItem = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Exit")});
    ASSERT_NE(exitItem, nullptr);
    std::vector<SQuestion> seen;
    {
        // Cancel on the first question: nothing more is asked and everything stays open.
        CModalSequence answers({Answer(seen, QStringLiteral("Cancel"))});
        exitItem->trigger();
        QApplication::processEvents();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "You have made changes to \"rec.skmr-dat\" which have not been saved.");
    QStringList buttons = seen[0].buttons;   // in the order of the platform's button layout
    buttons.sort();
    EXPECT_EQ(buttons,
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("Discard changes"), QStringLiteral("Save")}));
    EXPECT_TRUE(m_Shell.MainFrame()->isVisible());
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 3u);

    seen.clear();
    {
        CModalSequence answers(
            {Answer(seen, QStringLiteral("Discard changes")), Answer(seen, QStringLiteral("Discard changes"))});
        exitItem->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(answers.Done());
    }
    SetHost(scripted);
    // One question for each of the two modified documents, each naming its own; none for the third.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "You have made changes to \"rec.skmr-dat\" which have not been saved.");
    EXPECT_EQ(seen[1].text, "You have made changes to \"third.skmr-dat\" which have not been saved.");
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
    EXPECT_FALSE(m_Shell.MainFrame()->isVisible());
}

TEST_F(CloseQuestionTest, SaveOnTheQuestionWritesTheDocumentAndSavingClearsTheMark)
{
    m_Doc->SetFileComment("kept by the question's Save");
    ASSERT_TRUE(m_Doc->IsModified());
    QApplication::processEvents();
    EXPECT_EQ(FrameTitle(m_Doc), QStringLiteral("*rec.skmr-dat"));
    IHost* scripted = SetHost(m_Shell.QtHost());
    std::vector<SQuestion> seen;
    {
        CModalSequence answers({Answer(seen, QStringLiteral("Save"))});
        m_Shell.Commands().Execute(ID_FILE_CLOSE);
        QApplication::processEvents();
    }
    SetHost(scripted);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
    CDocument* reopened = m_Shell.OpenDocumentFile(m_Path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->AsDataDoc()->GetFileComment(), "kept by the question's Save");
    EXPECT_EQ(FrameTitle(reopened), QStringLiteral("rec.skmr-dat"));
}

TEST_F(CloseQuestionTest, SaveSaysSoInTheStatusBarAndRecentFilesAreFullPaths)
{
    m_Doc->SetFileComment("saved");
    QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save")});
    ASSERT_NE(save, nullptr);
    m_Shell.Commands().UpdateAll();
    save->trigger();
    QApplication::processEvents();
    EXPECT_EQ(m_Shell.MainFrame()->statusBar()->currentMessage(), QStringLiteral("Saved rec.skmr-dat"));
    EXPECT_FALSE(m_Doc->IsModified());
    EXPECT_EQ(FrameTitle(m_Doc), QStringLiteral("rec.skmr-dat"));

    // A file named by its bare name (as on the command line) joins the list by its full path.
    const QString previous = QDir::currentPath();
    const std::string dir = std::filesystem::path(m_Path).parent_path().string();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir)));
    std::filesystem::copy_file(m_Path, dir + "/bare.skmr-dat");
    CDocument* bare = m_Shell.OpenDocumentFile("bare.skmr-dat");
    QDir::setCurrent(previous);
    ASSERT_NE(bare, nullptr);
    const QStringList recent = m_Shell.RecentFiles().Files();
    ASSERT_GE(recent.size(), 2);
    EXPECT_EQ(recent[0], QString::fromStdString(dir + "/bare.skmr-dat"));
    for (const QString& f : recent) EXPECT_TRUE(QDir::isAbsolutePath(f)) << f.toStdString();
}

TEST_F(CloseQuestionTest, FileOpenShowsEveryColumnOfItsListWhole)
{
    QAction* open = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Open...")});
    ASSERT_NE(open, nullptr);
    int dialogWidth = 0, columnsWidth = 0;
    std::vector<std::string> cut;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dialogWidth = dlg->width();
        auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QHeaderView* header = list->header();
        const QFontMetrics fm(header->font());
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            columnsWidth += header->sectionSize(c);
            const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
            if (fm.horizontalAdvance(title) + 12 > header->sectionSize(c)) cut.push_back(title.toStdString());
        }
        // A date as the list shows it, whole.
        if (fm.horizontalAdvance(QStringLiteral("31/12/2026 23:59")) + 12 > header->sectionSize(3))
            cut.push_back("date");
        dlg->reject();
    });
    open->trigger();
    QApplication::processEvents();
    EXPECT_GT(dialogWidth, columnsWidth);
    EXPECT_TRUE(cut.empty()) << cut.front();
}
