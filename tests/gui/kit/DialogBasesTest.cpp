// Dialog bases: placement beside a rectangle, captions, minimum sizes, resizable dialogs, property
// sheets and wizards, the sheet bar, data exchange failures.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "kit/DialogBarTT.h"
#include "kit/ExTooltipDialog.h"
#include "kit/FixMinSizeDlg.h"
#include "kit/MessageBox.h"
#include "kit/PropSheetBar.h"
#include "kit/ResizableDlg.h"
#include "kit/ResizablePropPage.h"
#include "kit/ResizablePropSheet.h"
#include "platform/Host.h"
#include "support/ClipCheck.h"
#include "support/KitTestSupport.h"

namespace {
QWidget* Filler(QWidget* parent, int w, int h)
{
    auto* f = new QLabel(parent);
    f->setFixedSize(w, h);
    return f;
}
} // namespace

TEST(ExTooltipDialog, PlacementBesideARectangle)
{
    const QRect desktop(0, 0, 1000, 800);
    const QRect d(300, 100, 200, 150);   // the dialog where it would open, 200 wide
    struct Case { QRect r; int left; };
    const Case cases[] = {
        {QRect(450, 50, 100, 100), 250},    // room on the left: right edge at R.left
        {QRect(200, 50, 100, 100), 300},    // R.left = W: no room on the left, room on the right
        {QRect(201, 50, 100, 100), 1},      // one pixel more than the width: the left is used
        {QRect(200, 50, 600, 100), 300},    // R.left = W and exactly W to the right: stays
        {QRect(100, 50, 750, 100), 300},    // no room on either side: stays
        {QRect(150, 50, 100, 100), 250},    // room on the right only: left edge at R.right
        {QRect(600, 0, 0, 0), 400},         // a zero-width rectangle still places
    };
    for (const Case& c : cases) {
        const QRect placed = CExTooltipDialog::PlaceBeside(c.r, d, desktop);
        EXPECT_EQ(placed.left(), c.left) << c.r.x() << "," << c.r.width();
        EXPECT_EQ(placed.top(), d.top());
        EXPECT_EQ(placed.size(), d.size());
    }
    EXPECT_TRUE(CExTooltipDialog::IsAllZero(QRect(0, 0, 0, 0)));
    EXPECT_FALSE(CExTooltipDialog::IsAllZero(QRect(600, 0, 0, 0)));
}

TEST(ExTooltipDialog, OpensBesideItsOpenerWithTheOpenersCaption)
{
    CExTooltipDialog dlg;
    (new QVBoxLayout(&dlg))->addWidget(Filler(&dlg, 120, 80));
    dlg.setWindowTitle(QStringLiteral("Template caption"));
    dlg.m_Title = QStringLiteral("Chosen caption");
    dlg.m_PlaceRect = QRect(500, 300, 200, 100);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Chosen caption"));
    EXPECT_EQ(dlg.frameGeometry().right() + 1, 500);

    CExTooltipDialog plain;
    plain.setWindowTitle(QStringLiteral("Template caption"));
    plain.show();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Template caption"));
}

TEST(FixMinSizeDlg, NeverSmallerThanItsOpeningSize)
{
    CFixMinSizeDlg dlg;
    (new QVBoxLayout(&dlg))->addWidget(Filler(&dlg, 150, 90));
    ASSERT_TRUE(ShowActive(&dlg));
    const QSize opening = dlg.size();
    EXPECT_EQ(dlg.GetMinSize(), opening);
    EXPECT_TRUE(dlg.isSizeGripEnabled());
    dlg.resize(opening + QSize(100, 50));
    EXPECT_EQ(dlg.size(), opening + QSize(100, 50));
    dlg.resize(opening);
    EXPECT_EQ(dlg.size(), opening);
    dlg.resize(opening - QSize(40, 40));
    EXPECT_EQ(dlg.size(), opening);

    CFixMinSizeDlg preset;
    (new QVBoxLayout(&preset))->addWidget(Filler(&preset, 150, 90));
    preset.SetMinSize(QSize(300, 200));
    preset.resize(400, 300);
    preset.show();
    EXPECT_EQ(preset.GetMinSize(), QSize(300, 200));
}

namespace {
class CSizeCounter : public CResizableDlg {
public:
    int sizes = 0;

protected:
    void OnSize(int, int) override { ++sizes; }
};
} // namespace

TEST(ResizableDlg, MinimumSizeGripAndSizingBorder)
{
    CSizeCounter dlg;
    (new QVBoxLayout(&dlg))->addWidget(Filler(&dlg, 100, 60));
    EXPECT_TRUE(dlg.IsBeforeInit());
    dlg.resize(300, 200);   // before initialisation: no layout of its own
    EXPECT_EQ(dlg.sizes, 0);
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_FALSE(dlg.IsBeforeInit());
    EXPECT_EQ(dlg.GetMinSize(), QSize(300, 200));
    EXPECT_TRUE(dlg.isSizeGripEnabled());
    dlg.resize(200, 100);
    EXPECT_EQ(dlg.size(), QSize(300, 200));
    dlg.resize(500, 400);
    EXPECT_GE(dlg.sizes, 1);

    CResizableDlg fixed;
    (new QVBoxLayout(&fixed))->addWidget(Filler(&fixed, 100, 60));
    fixed.SetSizingBorder(false);
    fixed.show();
    EXPECT_FALSE(fixed.isSizeGripEnabled());
    const QSize opening = fixed.size();
    fixed.resize(opening + QSize(50, 50));
    EXPECT_EQ(fixed.size(), opening);
}

namespace {
// A dialog that fills its list, in a box of its own, when it opens, after its base has taken its
// opening size (as the analysis windows fill their measure lists).
template <typename Base>
class CFilledAtOpening : public Base {
public:
    CFilledAtOpening()
    {
        auto* box = new QGroupBox(QStringLiteral("Axes"), this);
        (new QVBoxLayout(this))->addWidget(box);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QStringLiteral("Measure"), box));
        list = new QComboBox(box);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);   // never narrower than its items
        row->addWidget(list);
    }
    QComboBox* list;

protected:
    bool OnInitDialog() override
    {
        Base::OnInitDialog();
        list->addItem(QStringLiteral("Interval to the next event in the second channel (ms)"));
        return true;
    }
};

// Opened, and then dragged as small as it goes when shrinkable, the dialog shows its list whole.
template <typename D>
void ExpectOpensWhole(D& dlg, const char* what, bool shrink = false)
{
    ASSERT_TRUE(ShowActive(&dlg)) << what;
    QTest::qWait(20);
    QApplication::processEvents();
    EXPECT_GE(dlg.list->width(), dlg.list->sizeHint().width()) << what;
    for (const std::string& c : CutControls(&dlg)) ADD_FAILURE() << what << ": " << c;
    if (!shrink) return;
    dlg.resize(10, 10);
    QApplication::processEvents();
    for (const std::string& c : CutControls(&dlg)) ADD_FAILURE() << what << " at its smallest: " << c;
}
}   // namespace

TEST(DialogBases, OpenWideEnoughForAListFilledAtOpeningAndNeverNarrower)
{
    CFilledAtOpening<CResizableDlg> resizable;
    // Its smallest size, the opening size, holds the filled list.
    ExpectOpensWhole(resizable, "resizable", true);

    CFilledAtOpening<CResizableDlg> fixed;
    fixed.SetSizingBorder(false);
    ExpectOpensWhole(fixed, "fixed size");

    CFilledAtOpening<CFixMinSizeDlg> fixMin;
    ExpectOpensWhole(fixMin, "never smaller than at opening", true);

    // A smallest size the dialog gives itself is kept; it still opens whole.
    CFilledAtOpening<CResizableDlg> given;
    given.SetMinSize(QSize(60, 30));
    ExpectOpensWhole(given, "own minimum");
    EXPECT_EQ(given.minimumSize(), QSize(60, 30));
}

namespace {
class CCountingPage : public CResizablePropPage {
public:
    explicit CCountingPage(const QString& caption, bool refuseLeave = false)
        : CResizablePropPage(caption), m_bRefuse(refuseLeave)
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    bool OnSetActive() override
    {
        ++activations;
        return true;
    }
    bool OnKillActive() override { return !m_bRefuse; }
    void OnOK() override { ++oks; }
    int activations = 0;
    int oks = 0;
    QLineEdit* edit;

private:
    bool m_bRefuse;
};
} // namespace

TEST(ResizablePropSheet, WizardKeepsItsButtonsAndSizesThePages)
{
    CResizablePropSheet sheet(QStringLiteral("Find shapes"));
    auto* p1 = new CCountingPage(QStringLiteral("Source"));
    auto* p2 = new CCountingPage(QStringLiteral("Templates"));
    sheet.AddPage(p1);
    sheet.AddPage(p2);
    sheet.SetWizardMode();
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(p1->activations, 1);
        const QSize opening = sheet.size();
        EXPECT_EQ(sheet.GetMinSize(), opening);
        sheet.resize(opening - QSize(30, 30));
        EXPECT_EQ(sheet.size(), opening);
        const QPoint nextFromCorner = QPoint(sheet.width(), sheet.height()) - sheet.m_pNextButton->geometry().topLeft();
        sheet.resize(opening + QSize(120, 80));
        QApplication::processEvents();
        // The buttons keep their place at the lower right, the next page opens at the enlarged size.
        EXPECT_EQ(QPoint(sheet.width(), sheet.height()) - sheet.m_pNextButton->geometry().topLeft(), nextFromCorner);
        EXPECT_EQ(sheet.m_pNextButton->size(), sheet.m_pNextButton->sizeHint());
        sheet.m_pNextButton->click();
        QApplication::processEvents();
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(p2->activations, 1);
        EXPECT_EQ(p2->size(), p1->size());
        EXPECT_GT(p2->width(), opening.width() - 40);
        sheet.SetWizardButtons(CResizablePropSheet::PSWIZB_BACK | CResizablePropSheet::PSWIZB_FINISH);
        EXPECT_TRUE(sheet.m_pFinishButton->isVisible());
        EXPECT_FALSE(sheet.m_pNextButton->isVisible());
        sheet.m_pFinishButton->click();
    });
    EXPECT_EQ(sheet.DoModal(), int(CResizablePropSheet::ID_WIZFINISH));
}

TEST(ResizablePropSheet, TabsAskTheLeftPageAndOkReachesEveryPage)
{
    CResizablePropSheet sheet(QStringLiteral("Settings"));
    auto* p1 = new CCountingPage(QStringLiteral("One"), true);   // refuses to be left
    auto* p2 = new CCountingPage(QStringLiteral("Two"));
    sheet.AddPage(p1);
    sheet.AddPage(p2);
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(sheet.SetActivePage(0));
        sheet.m_pCancelButton->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);

    CResizablePropSheet sheet2(QStringLiteral("Settings"));
    auto* q1 = new CCountingPage(QStringLiteral("One"));
    auto* q2 = new CCountingPage(QStringLiteral("Two"));
    sheet2.AddPage(q1);
    sheet2.AddPage(q2);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(sheet2.SetActivePage(1));
        EXPECT_EQ(q2->activations, 1);
        sheet2.m_pOkButton->click();
    });
    EXPECT_EQ(sheet2.DoModal(), IDOK);
    EXPECT_EQ(q1->oks, 1);
    EXPECT_EQ(q2->oks, 1);
}

TEST(PropSheetBar, NoCloseBoxAndTitleInTheGripperWhileDocked)
{
    QMainWindow frame;
    auto* bar = new CPropSheetBar(&frame);
    ASSERT_TRUE(bar->Create(QStringLiteral("Recording settings"), &frame));
    bar->AddPage(new CCountingPage(QStringLiteral("Channels")));
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.show();
    EXPECT_FALSE(bar->features() & QDockWidget::DockWidgetClosable);
    EXPECT_NE(bar->titleBarWidget(), nullptr);
    EXPECT_EQ(bar->GetSheet()->count(), 1);
    EXPECT_EQ(bar->GetSheet()->tabText(0), QStringLiteral("Channels"));
    bar->setFloating(true);
    EXPECT_EQ(bar->titleBarWidget(), nullptr);   // the standard frame title, still without a close box
    EXPECT_FALSE(bar->features() & QDockWidget::DockWidgetClosable);
    bar->setFloating(false);
    EXPECT_NE(bar->titleBarWidget(), nullptr);
}

TEST(PropSheetBar, TabsAskThePageBeingLeftAndTellTheNewOne)
{
    QMainWindow frame;
    auto* bar = new CPropSheetBar(&frame);
    ASSERT_TRUE(bar->Create(QStringLiteral("Control"), &frame));
    auto* stubborn = new CCountingPage(QStringLiteral("Input"), true);
    auto* other = new CCountingPage(QStringLiteral("Trigger"));
    bar->AddPage(stubborn);
    bar->AddPage(other);
    EXPECT_EQ(stubborn->activations, 1);   // the first page is active at once
    EXPECT_EQ(other->activations, 0);
    bar->GetSheet()->setCurrentIndex(1);   // a click on the tab: the page being left refuses
    EXPECT_EQ(bar->GetSheet()->currentIndex(), 0);
    EXPECT_EQ(bar->GetActivePage(), stubborn);
    EXPECT_EQ(other->activations, 0);

    bar->RemovePage(stubborn);   // removing the active page activates what is left
    EXPECT_EQ(bar->GetActivePage(), other);
    EXPECT_EQ(other->activations, 1);
    delete stubborn;
}

namespace {
class CIntBar : public CDialogBarTT {
public:
    CIntBar()
    {
        edit->setObjectName(QStringLiteral("gain"));
        (new QVBoxLayout(this))->addWidget(edit);
    }
    QLineEdit* edit = new QLineEdit(this);
    int value = 42;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, edit, value); }
};
} // namespace

TEST(DialogBarTT, FillsItsControlsWhenFirstShownAndTakesTips)
{
    CIntBar bar;
    bar.AddToolTip(QStringLiteral("gain"), QStringLiteral("Amplifier gain"));
    EXPECT_EQ(bar.edit->toolTip(), QStringLiteral("Amplifier gain"));
    EXPECT_EQ(bar.edit->text(), QString());
    bar.show();
    EXPECT_EQ(bar.edit->text(), QStringLiteral("42"));
    bar.edit->setText(QStringLiteral("4 2"));
    CMessageCatcher catcher;
    bool ok = true;
    QTimer::singleShot(0, [&] { ok = bar.UpdateData(true); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_FALSE(ok);
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer."));
    EXPECT_EQ(bar.value, 42);
}

// A message that holds angle brackets (a channel named as "<a>") shows them as typed: the box's
// text is never read as markup, which would swallow "<a>" as a tag.
TEST(AfxMessageBox, ShowsItsTextAsTyped)
{
    const QString text = QStringLiteral("Do you want to save changes made to event channel <a>?");
    QString seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || !seen.isNull()) continue;
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (!label) continue;
            const bool markup = label->textFormat() == Qt::RichText ||
                                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            QTextDocument rendered;
            rendered.setHtml(label->text());
            seen = markup ? rendered.toPlainText() : label->text();
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start();
    EXPECT_EQ(AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen.toStdString(), text.toStdString());
}
