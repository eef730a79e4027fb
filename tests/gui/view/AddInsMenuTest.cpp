// The Add ins menu's value edits keep every digit (an annotation's value typed as 0.000123, a vertical
// scale bar of 0.00012345, the Measure window's typed integral baseline), OK in the annotation editor
// without a change moves nothing, the scope view's scale-bar choice dialog, Event analyse > List/save
// event parameters, and the status-bar prompts of commands of other menus; each through its menu item
// on a one-trace recording open in its view.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "doc/Annotation.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "view/AddInDialogs.h"
#include "view/AnalysisLaunch.h"
#include "view/MeasureFromFile.h"
#include "view/Skelmora.h"

namespace {

class AddInsMenuTest : public ShellTest {
protected:
    AddInsMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 1, "one"));
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        ASSERT_NE(doc, nullptr);
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(doc).front()->GetView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    QAction* Item(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        return FindMenuItem(m_Shell.MainFrame(), path);
    }
    bool Menu(const QStringList& path)
    {
        QAction* a = Item(path);
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    // Replaces the text of a spin box by typing.
    static void Type(QDoubleSpinBox* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    QPoint DataCentre() const
    {
        const auto& r = view->GetDrawArea();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
};

TEST_F(AddInsMenuTest, AnnotationValueKeepsItsDigitsAndOkWithoutAChangeMovesNothing)
{
    // Add ins > Annotations > Add, a click, the value typed as 0.000123 (4 decimals kept 0.0001).
    ASSERT_TRUE(Menu({"Add ins", "Annotations", "Add"}));
    CModalSequence add({[](QWidget* w) {
        auto* d = qobject_cast<CEditAnnotation*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        d->TextEdit()->setText(QStringLiteral("note"));
        Type(d->ValueEdit(), QStringLiteral("0.000123"));
        EXPECT_EQ(d->ValueEdit()->text(), QStringLiteral("0.000123"));
        d->accept();
    }});
    QTest::mouseClick(view, Qt::LeftButton, {}, DataCentre());
    ASSERT_TRUE(add.Done());
    ASSERT_EQ(doc->GetNumTraceAnnotations(0), 1);
    CAnnotation* a = doc->GetTraceAnnotation(0, 0);
    EXPECT_EQ(a->m_Value, 0.000123f);
    EXPECT_EQ(a->m_Label, "note");

    // Values no fixed number of decimals holds, then Edit and OK untouched: nothing moves.
    a->m_Value = 1.2345678e-5f;
    a->m_Time += 1.234567e-7;   // a time no float holds
    const double time = a->m_Time;
    view->update();
    QApplication::processEvents();
    QPoint on(-1, -1);
    const auto& r = view->GetDrawArea();
    for (int y = r.top; y < r.bottom && on.y() < 0; ++y)
        for (int x = r.left; x < r.right && on.y() < 0; x += 2) {
            int t = -1, i = -1;
            if (view->AnnotationAtPoint(x, y, t, i) == a) on = QPoint(x, y);
        }
    ASSERT_GE(on.y(), 0) << "the annotation is not drawn";
    ASSERT_TRUE(Menu({"Add ins", "Annotations", "Edit"}));
    CModalSequence edit({[](QWidget* w) {
        auto* d = qobject_cast<CEditAnnotation*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        EXPECT_EQ(d->ValueEdit()->text(), QStringLiteral("1.2345678e-05"));
        d->accept();
    }});
    QTest::mouseClick(view, Qt::LeftButton, {}, on);
    ASSERT_TRUE(edit.Done());
    ASSERT_EQ(doc->GetNumTraceAnnotations(0), 1);
    EXPECT_EQ(doc->GetTraceAnnotation(0, 0)->m_Value, 1.2345678e-5f);
    EXPECT_EQ(doc->GetTraceAnnotation(0, 0)->m_Time, time);
}

// A trace past the largest (129 where 128 is the most), typed key by key, shows whole until the box
// is left; then it is refused aloud with the range and the box shows the proposed trace again, on
// which OK files the annotation.
TEST_F(AddInsMenuTest, AnnotationTraceTypedPastTheLargestIsRefusedAloud)
{
    ASSERT_TRUE(Menu({"Add ins", "Annotations", "Add"}));
    QString typed, shown, said, shown2;
    bool stayed = false;
    CModalSequence add({[&](QWidget* w) {
        auto* d = qobject_cast<CEditAnnotation*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        QSpinBox* trace = d->TraceEdit();
        TypeOver(trace, QStringLiteral("129"));
        typed = trace->text();
        CMessageCatcher messages;
        QTest::keyClick(trace, Qt::Key_Tab);
        if (messages.WaitFor(1)) said = messages.Last();
        shown = trace->text();
        // Typed again and OK clicked: the click takes the focus and is refused with the box.
        TypeOver(trace, QStringLiteral("129"));
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(messages.WaitFor(2));
        stayed = d->isVisible();
        shown2 = trace->text();
        d->accept();
    }});
    QTest::mouseClick(view, Qt::LeftButton, {}, DataCentre());
    ASSERT_TRUE(add.Done());
    EXPECT_EQ(typed.toStdString(), "129");
    EXPECT_EQ(said.toStdString(), "Please enter an integer between 1 and 128.");
    EXPECT_EQ(shown.toStdString(), "1");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown2.toStdString(), "1");
    EXPECT_EQ(doc->GetNumTraceAnnotations(0), 1);
}

// In the marker dialog Enter acts as Tab in both boxes: it moves on instead of closing the dialog
// with a half-typed marker, and OK then files what was typed.
TEST_F(AddInsMenuTest, EnterInTheMarkerBoxesMovesOnInsteadOfClosing)
{
    ASSERT_TRUE(Menu({"Add ins", "Markers", "Add"}));
    bool openAfterText = false, openAfterTime = false, timeFocused = false;
    CModalSequence add({[&](QWidget* w) {
        auto* d = qobject_cast<CMarkerEntry*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        d->LabelEdit()->setFocus();
        QTest::keyClicks(d->LabelEdit(), QStringLiteral("stim"));
        QTest::keyClick(d->LabelEdit(), Qt::Key_Return);
        QApplication::processEvents();
        openAfterText = d->isVisible();
        const QWidget* focus = QApplication::focusWidget();
        timeFocused = focus && (focus == d->TimeEdit() || d->TimeEdit()->isAncestorOf(focus));
        Type(d->TimeEdit(), QStringLiteral("250"));
        QTest::keyClick(d->TimeEdit(), Qt::Key_Enter);
        QApplication::processEvents();
        openAfterTime = d->isVisible();
        if (d->isVisible()) d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }});
    QTest::mouseClick(view, Qt::LeftButton, {}, DataCentre());
    ASSERT_TRUE(add.Done());
    EXPECT_TRUE(openAfterText);
    EXPECT_TRUE(openAfterTime);
    EXPECT_TRUE(timeFocused);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "stim");
    EXPECT_EQ(doc->GetMarker(0)->m_Time, 250.0);
}

TEST_F(AddInsMenuTest, ScaleBarAmplitudeAndMeasureBaselineKeepTheirDigits)
{
    // The dialog comes first, the placing click after it.
    CModalSequence bar({[](QWidget* w) {
        auto* d = qobject_cast<CVertScaleBarDlg*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        Type(d->AmplitudeEdit(), QStringLiteral("0.00012345"));
        d->accept();
    }});
    ASSERT_TRUE(Menu({"Add ins", "Vertical scale bar", "Add"}));
    ASSERT_TRUE(bar.Done());
    QTest::mouseClick(view, Qt::LeftButton, {}, DataCentre());
    QApplication::processEvents();
    ASSERT_EQ(doc->GetNumVertScaleBars(), 1);
    EXPECT_EQ(doc->GetVertScaleBar(0)->m_Amplitude, 0.00012345f);

    // The Measure window's typed baseline of the integral.
    ASSERT_TRUE(Menu({"Analyse", "Integrate"}));
    auto* measure = qobject_cast<CMeasureFromFile*>(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile));
    ASSERT_NE(measure, nullptr);
    measure->BaselineGroup()->button(1)->click();
    Type(measure->BaselineValueEdit(), QStringLiteral("-0.000123"));
    measure->EnableControls();
    EXPECT_EQ(measure->m_Settings.m_BaselineValue, -0.000123f);
    Type(measure->BaselineValueEdit(), QStringLiteral("4e-7"));
    measure->EnableControls();
    EXPECT_EQ(measure->m_Settings.m_BaselineValue, 4e-7f);
    measure->close();
}

TEST_F(AddInsMenuTest, ScaleBarOptionsOffersTheFourChoices)
{
    CScaleBarOptions dlg(m_Shell.MainFrame());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Scale Bar Options"));
    const char* const texts[] = {"Add vertical scale bar", "Delete all vertical scale bars", "Add horizontal scale bar",
                                 "Delete horizontal scale bar"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.ChoiceButton(i)->text(), QString::fromLatin1(texts[i]));
    // Opens on the first choice; OK keeps the one clicked, Cancel what it had.
    OnNextModal([&dlg](QWidget*) {
        EXPECT_TRUE(dlg.ChoiceButton(CScaleBarOptions::kAddVert)->isChecked());
        dlg.ChoiceButton(CScaleBarOptions::kAddHorz)->click();
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.m_Choice, CScaleBarOptions::kAddHorz);
    OnNextModal([&dlg](QWidget*) {
        EXPECT_TRUE(dlg.ChoiceButton(CScaleBarOptions::kAddHorz)->isChecked());
        dlg.ChoiceButton(CScaleBarOptions::kDelHorz)->click();
        dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(dlg.m_Choice, CScaleBarOptions::kAddHorz);
}

TEST_F(AddInsMenuTest, ListSaveEventParametersNeedsShownEventsAndRunsTheParameterList)
{
    const QStringList path{"Event analyse", "List/save event parameters"};
    QAction* item = Item(path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusTip(),
              QStringLiteral("Show a list of selected parameters for all events within selected channels."));
    int runs = 0;
    SetAnalysisDialogRunner(ID_EVENT_LIST_PARAMS, [&runs, this](CSkelmora& v) {
        EXPECT_EQ(&v, view);
        ++runs;
    });
    EXPECT_FALSE(Item(path)->isEnabled());   // no events
    doc->EventChans().AddEvent(3, std::make_unique<CEventSK>(100, 110, 0.0f, 0, 0));
    doc->OnEventChansChanged();
    ASSERT_TRUE(Menu(path));
    EXPECT_EQ(runs, 1);
    // Events held but none shown: disabled.
    doc->GetEventChan(3)->SetShown(0);
    EXPECT_FALSE(Item(path)->isEnabled());
    SetAnalysisDialogRunner(ID_EVENT_LIST_PARAMS, {});
}

TEST_F(AddInsMenuTest, CommandsOfOtherMenusShowTheirPrompts)
{
    const std::pair<QStringList, const char*> cases[] = {
        {{"Analyse (external data)", "Equation calculator"}, "Solve equations using the parser"},
        {{"Transform", "Reduce frequency"}, "Reduce frequency by decimation or averaging"},
        {{"File", "Concatenate gaps"}, "Remove gaps with no active data."},
        {{"Transform", "Make data in events active/inactive"},
         "Make data in selected traces within events in a selected channel active or inactive."},
        {{"Event edit", "Mark data gaps/no gaps"}, "Mark regions with gaps or all valid data with events"},
        {{"Event edit", "Event channel properties"}, "Show/edit the properties of event channels."},
    };
    for (const auto& [path, prompt] : cases) {
        QAction* a = Item(path);
        ASSERT_NE(a, nullptr) << path.join('/').toStdString();
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(prompt)) << path.join('/').toStdString();
    }
}

}   // namespace
