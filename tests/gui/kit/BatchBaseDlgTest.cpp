// The batch base dialog: its Batch box, settings files saved, loaded, dropped and pending.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdint>

#include "support/TempDir.h"
#include "support/KitTestSupport.h"
#include "app/BatchBaseSettings.h"
#include "app/Globals.h"
#include "kit/BatchBaseDlg.h"
#include "platform/Archive.h"
#include "support/ScriptedHost.h"

namespace {

// A small operation: one level below the batch base holding a width.
class CTestSmoothSettings : public CBatchBaseSettings {
public:
    // The name is a parameter so that one C++ type can write a file under a foreign class name, as
    // the refusal test does with "CDebuzz". "Smooth" is the text GetBatchName returns and the log
    // header ends with.
    explicit CTestSmoothSettings(std::string name = "CGenSmooth") : m_name(std::move(name)) { m_BatchName = "Smooth"; }
    std::string GetRuntimeClassName() const override { return m_name; }
    void Serialize(CArchive& ar) override
    {
        // The base part goes first in both directions, and m_LoadMismatch is looked at only after
        // it, before this level reads anything of its own.
        CBatchBaseSettings::Serialize(ar);
        if (ar.IsStoring()) {
            // The loading branch reads this integer back and drops it. Both branches must keep the
            // same types in the same order, or the width would come from the wrong bytes.
            ar << std::int32_t(1) << m_Width;
        } else if (!m_LoadMismatch) {
            (void)ar.Get<std::int32_t>();
            // Skipped after a mismatch, so m_Width keeps what it had: the refused file holds 99
            // and the dialog still shows 5.00.
            m_Width = ar.Get<float>();
        }
    }
    float m_Width = 5.0f;

private:
    std::string m_name;
};

class CTestSmoothDlg : public CBatchBaseDlg {
public:
    // Bases are constructed before members, so m_Smooth does not exist yet when it is passed on;
    // the base constructor must not read its fields.
    explicit CTestSmoothDlg(std::string name = "CGenSmooth") : CBatchBaseDlg(m_Smooth), m_Smooth(std::move(name))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_pWidth);
        layout->addLayout(CreateBatchButtonRow());
    }
    CTestSmoothSettings m_Smooth;
    // Created by its initialiser, before the constructor body puts it in the layout. The dialog is
    // its parent and deletes it.
    QLineEdit* m_pWidth = new QLineEdit(this);

protected:
    bool OnInitDialog() override
    {
        CBatchBaseDlg::OnInitDialog();
        // Without this call a path left in PendingConfigPath would not show in the fields. A
        // missing file leaves the defaults standing.
        LoadPendingConfig();
        return true;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CBatchBaseDlg::DoDataExchange(pDX);
        // Works both ways: UpdateData(true) takes the text into m_Width, the other direction
        // writes it with two decimals, so 5.0 shows as "5.00".
        DDX_FloatDigits(pDX, m_pWidth, m_Smooth.m_Width, 2);
    }
};

// Both events are sent synchronously, so the result can be checked on return. If the target
// answers with a message box, the call does not return until that box is closed.
void Drop(QWidget* target, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

} // namespace

TEST(BatchBaseDlg, SaveThenLoadRestoresTheFieldsAndTheBatchFlag)
{
    TempDir dir;
    CScriptedHost host;
    CTestSmoothDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_EQ(dlg.m_pWidth->text(), QStringLiteral("5.00"));
    dlg.m_pWidth->setText(QStringLiteral("7.25"));
    dlg.m_pBatchCheck->click();
    EXPECT_EQ(dlg.IsBatchMode(), 1);   // the box is read when clicked
    // The scripted answer has to be queued before the click that asks for a file name.
    host.fileChoices.push_back({dir.File("smooth")});
    dlg.m_pSaveButton->click();
    const std::string path = dir.File("smooth.skmr-cfg");   // the extension is added
    ASSERT_EQ(ReadSettingsClassName(path), "CGenSmooth");

    // Width and box are moved away from the saved 7.25 and ticked, so that only a real load can
    // bring them back.
    dlg.m_pWidth->setText(QStringLiteral("1"));
    dlg.m_pBatchCheck->click();
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.IsBatchMode(), 0);
    host.fileChoices.push_back({path});
    dlg.m_pLoadButton->click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FLOAT_EQ(dlg.m_Smooth.m_Width, 7.25f);
    EXPECT_EQ(dlg.m_pWidth->text(), QStringLiteral("7.25"));
    EXPECT_TRUE(dlg.m_pBatchCheck->isChecked());
    EXPECT_EQ(dlg.IsBatchMode(), 1);

    host.fileChoices.push_back({});   // Cancel: nothing happens
    dlg.m_pLoadButton->click();
    EXPECT_TRUE(host.messages.empty());
}

TEST(BatchBaseDlg, AFileOfAnotherDialogIsRefusedAndChangesNothing)
{
    TempDir dir;
    CScriptedHost host;
    // Same type and same layout as the dialog's own settings, so the class name alone causes the
    // refusal. Batch 1 and width 99 differ from the defaults and would show if anything got
    // through.
    CTestSmoothSettings debuzz("CDebuzz");
    debuzz.m_Batch = 1;
    debuzz.m_Width = 99.0f;
    StoreSettingsFile(debuzz, dir.File("d.skmr-cfg"));

    CTestSmoothDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    host.fileChoices.push_back({dir.File("d.skmr-cfg")});
    dlg.m_pLoadButton->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "Unrecognized configuration file format. Expected CGenSmooth but read CDebuzz.");
    EXPECT_FLOAT_EQ(dlg.m_Smooth.m_Width, 5.0f);
    EXPECT_EQ(dlg.IsBatchMode(), 0);
    EXPECT_EQ(dlg.m_pWidth->text(), QStringLiteral("5.00"));
}

TEST(BatchBaseDlg, DroppedFiles)
{
    TempDir dir;
    CScriptedHost host;
    CTestSmoothSettings a, b;
    a.m_Width = 3.0f;
    b.m_Width = 4.0f;
    StoreSettingsFile(a, dir.File("a.skmr-cfg"));
    StoreSettingsFile(b, dir.File("b.skmr-cfg"));
    TempDir::WriteAll(dir.File("c.txt"), "text");
    // Holds the bytes of a valid settings file, so its refusal below comes from the upper-case
    // extension and not from the content.
    TempDir::WriteAll(dir.File("A.SKMR-CFG"), TempDir::ReadAll(dir.File("b.skmr-cfg")));

    CTestSmoothDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_TRUE(dlg.acceptDrops());
    Drop(&dlg, {QString::fromStdString(dir.File("a.skmr-cfg")), QString::fromStdString(dir.File("b.skmr-cfg")),
                QString::fromStdString(dir.File("c.txt"))});
    EXPECT_FLOAT_EQ(dlg.m_Smooth.m_Width, 3.0f);   // only the first
    EXPECT_EQ(dlg.m_pWidth->text(), QStringLiteral("3.00"));

    const QString refusal = QStringLiteral("You can only drop a configuration file (.skmr-cfg) onto this dialog.");
    for (const char* name : {"c.txt", "A.SKMR-CFG"}) {
        CMessageCatcher catcher;
        // The refusal box blocks inside Drop, so the drop runs from a timer while the catcher
        // waits in the event loop. A new catcher for each name starts the count at one.
        QTimer::singleShot(0, [&] { Drop(&dlg, {QString::fromStdString(dir.File(name))}); });
        ASSERT_TRUE(catcher.WaitFor(1)) << name;
        EXPECT_EQ(catcher.Last(), refusal);
        EXPECT_FLOAT_EQ(dlg.m_Smooth.m_Width, 3.0f);
    }
}

TEST(BatchBaseDlg, ForceBatchTicksAndDisablesTheBox)
{
    CTestSmoothDlg dlg;
    dlg.SetForceBatch(true);
    dlg.SetHideCancel(true);
    // DoModal blocks, so the checks run from a timer inside its loop, while visibility means
    // something. The click on OK is what lets DoModal return.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dlg.m_pBatchCheck->isChecked());
        EXPECT_FALSE(dlg.m_pBatchCheck->isEnabled());
        EXPECT_FALSE(dlg.m_pCancelButton->isVisible());
        dlg.m_pOkButton->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.IsBatchMode(), 1);
}

TEST(BatchBaseDlg, PendingConfigPath)
{
    TempDir dir;
    CScriptedHost host;
    {
        PendingConfigPath = dir.File("missing.skmr-cfg");
        CTestSmoothDlg dlg;
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_TRUE(PendingConfigPath.empty());
        EXPECT_FLOAT_EQ(dlg.m_Smooth.m_Width, 5.0f);
    }
    {
        CTestSmoothSettings s;
        s.m_Width = 8.5f;
        s.m_Batch = 1;
        StoreSettingsFile(s, dir.File("p.skmr-cfg"));
        PendingConfigPath = dir.File("p.skmr-cfg");
        CTestSmoothDlg dlg;
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_TRUE(PendingConfigPath.empty());
        EXPECT_EQ(dlg.m_pWidth->text(), QStringLiteral("8.50"));
        EXPECT_TRUE(dlg.m_pBatchCheck->isChecked());
    }
    {
        // This dialog is never shown, so OnInitDialog does not run and the path has to be cleared
        // by the dialog's construction or destruction.
        PendingConfigPath = dir.File("p.skmr-cfg");
        { CTestSmoothDlg never_shown; }
        EXPECT_TRUE(PendingConfigPath.empty());   // a pending path never outlives its dialog
    }
}

TEST(BatchBaseDlg, DocumentCheckAndLogHeader)
{
    CTestSmoothDlg dlg;
    EXPECT_EQ(dlg.GetDoc(), nullptr);
    EXPECT_FALSE(dlg.CheckDoc(false));
    CMessageCatcher catcher;
    // With true the check reports through a message box, hence the timer; with false, above, it
    // only returns the result.
    QTimer::singleShot(0, [&] { dlg.CheckDoc(true); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("No active view or document"));
    EXPECT_EQ(dlg.GetBatchName(), "Smooth");
    const std::string header = dlg.GetLogHeader();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(header.rfind("START\r\n", 0), 0u);
    // Eight characters are the six letters of "Smooth" plus CR and LF. What stands between the
    // first and last lines is not checked.
    EXPECT_EQ(header.substr(header.size() - 8), "Smooth\r\n");
}
