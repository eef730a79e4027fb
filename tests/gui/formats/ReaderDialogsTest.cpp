// The reader dialogs: what each shows, what it refuses and with which message, and what OK (or
// Cancel) hands back to the reader's settings record.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>

#include "support/KitTestSupport.h"
#include "formats/AxonDetails.h"
#include "formats/BinaryFormat.h"
#include "formats/EDFAnnotLayout.h"
#include "formats/EDFInfo.h"
#include "formats/FileDetails.h"
#include "formats/FreeFileDetails.h"
#include "formats/QtReaderDialogs.h"
#include "formats/ReadAsc.h"
#include "formats/ReadDataFormat.h"
#include "support/ScriptedReaderDialogs.h"
#include "formats/WavDetails.h"
#include "kit/EditEnter.h"
#include "formats/AxographDoc.h"
#include "formats/AxonDoc.h"
#include "formats/CEDDoc.h"
#include "formats/Spike2Doc.h"
#include "support/ScriptedHost.h"

namespace {

// Text as the user leaves it in an edit.
void Type(QLineEdit* e, const char* text)
{
    // The text goes in before the flag because QLineEdit::setText clears the modified flag. In the
    // other order the edit would look untouched, and a dialog that checks typed values alone would
    // let the bad figure through, as the file details test further down depends on.
    e->setText(QString::fromUtf8(text));
    e->setModified(true);
}

// Presses OK and returns the texts of the message boxes it raised (each closed at once).
QStringList PressOk(QDialog& dlg)
{
    // The catcher has to exist before accept runs, because a refusal raises its message box from
    // inside that call. The pump afterwards lets queued work finish, so the returned list covers
    // it as well.
    CMessageCatcher catcher;
    dlg.accept();
    Pump();
    return catcher.texts;
}

// A null message stands for "no box expected". It becomes the empty list, so a table row can be
// compared with what PressOk returns without a separate branch.
QStringList Texts(const char* message) { return message ? QStringList{QString::fromUtf8(message)} : QStringList{}; }

// The label of a control in its dialog's form layout ("" when it has none).
QString LabelOf(QWidget* control)
{
    // The search climbs from the control's parent outwards and looks through all labels below each
    // ancestor, so it works however deeply the control is nested. The match is by buddy, the link
    // a form layout sets between a label and its field, and not by position.
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
        for (QLabel* l : p->findChildren<QLabel*>())
            if (l->buddy() == control) return l->text();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Binary File Properties

TEST(BinaryFormat, RefusesLayoutsOutsideItsLimits)
{
    struct SCase {
        const char* traces;
        const char* interval;
        int type;   // -1: no button chosen
        const char* message;
    };
    // Each row breaks one rule and keeps the other values valid, so the message can be traced to a
    // single field. In the first row 17 traces is one above the limit while interval 1 and type 0
    // are fine. The last row has valid numbers and fails on the type alone.
    const SCase cases[] = {
        {"17", "1", 0, "Please enter an integer between 1 and 16."},
        {"0", "1", 0, "Please enter an integer between 1 and 16."},
        {"two", "1", 0, "Please enter an integer."},
        {"2", "0", 1, "Please enter a number between 1e-08 and 1e+10."},
        {"2", "2e10", 2, "Please enter a number between 1e-08 and 1e+10."},
        {"2", "fast", 3, "Please enter a number."},
        {"2", "1", -1, "Please enter an integer between 0 and 3."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.traces) + " " + c.interval);
        CBinaryFormat dlg;
        // The sample type can only be made invalid through the record, since a user cannot uncheck
        // a radio button by typing. With -1 no button is chosen. The 1 and 1.0 beside it are valid
        // placeholders that the two Type calls replace.
        dlg.m_Format = CBinaryFormatSettings{1, 1.0f, c.type, 0};
        dlg.show();
        Type(dlg.TracesEdit(), c.traces);
        Type(dlg.IntervalEdit(), c.interval);
        // Comparing whole lists also checks the count: one wrong field must raise exactly one box,
        // not a chain of them.
        EXPECT_EQ(PressOk(dlg), Texts(c.message));
        EXPECT_TRUE(dlg.isVisible());   // stays open
    }
}

TEST(BinaryFormat, ShowsTheLayoutOfferedAndOkHandsBackTheOneEntered)
{
    CBinaryFormat dlg;
    dlg.m_Format = CBinaryFormatSettings{1, 1.0f, 0, 0};
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Binary File Properties"));
    EXPECT_EQ(LabelOf(dlg.TracesEdit()), QStringLiteral("Number of traces (assume interleaved)"));
    EXPECT_EQ(LabelOf(dlg.IntervalEdit()), QStringLiteral("Sample interval (ms)"));
    EXPECT_EQ(dlg.TracesEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.IntervalEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(dlg.TypeButton(0)->isChecked());
    EXPECT_FALSE(dlg.MakeDefaultCheck()->isChecked());
    const char* const types[] = {"2-byte (short) signed integer", "4-byte (long) signed integer", "4-byte float",
                                 "8-byte double"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.TypeButton(i)->text(), QString::fromLatin1(types[i]));
    EXPECT_EQ(dlg.TracesEdit()->toolTip(), QStringLiteral("Enter number of traces in record."));
    // The note names the command that sets the defaults, as the File menu holds it.
    QStringList notes;
    // All labels starting with NOTE: are gathered before comparing, so a missing note and a
    // duplicated one both fail.
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("NOTE:"))) notes << l->text();
    EXPECT_EQ(notes,
              QStringList{QStringLiteral("NOTE: to change the default binary format after setting, select the File > "
                                         "Open options > Set binary defaults command")});

    // 16 is the largest count the dialog takes, so this also shows that the upper limit is
    // inclusive. All four controls are moved away from what was offered, so no value can come back
    // right merely by being left alone.
    Type(dlg.TracesEdit(), "16");
    Type(dlg.IntervalEdit(), "0.05");
    dlg.TypeButton(2)->setChecked(true);
    dlg.MakeDefaultCheck()->setChecked(true);
    EXPECT_TRUE(PressOk(dlg).isEmpty());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_Format.m_NumTraces, 16);
    // 0.05 has no exact binary form, so the interval is compared with float tolerance. The other
    // fields are integers and must match exactly.
    EXPECT_FLOAT_EQ(dlg.m_Format.m_SampleInterval, 0.05f);
    EXPECT_EQ(dlg.m_Format.m_SampleType, 2);
    EXPECT_EQ(dlg.m_Format.m_MakeDefault, 1);
}

TEST(QtReaderDialogs, BinaryLayoutComesBackOnOkAndStaysOnCancel)
{
    CQtReaderDialogs dialogs;
    EXPECT_TRUE(UiRequests().Has<CBinaryFormatSettings>());
    CBinaryFormatSettings format{2, 0.5f, 1, 0};
    // The handler is armed before AskUser because AskUser returns only after the dialog has
    // closed. Nothing after the call could still reach the dialog's controls.
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) {
        dlg->TracesEdit()->setText(QStringLiteral("5"));
        dlg->reject();
    });
    EXPECT_FALSE(AskUser(format));
    // The 5 was already in the edit when the dialog was rejected, so the 2 here shows that edits
    // reach the caller's record through OK alone.
    EXPECT_EQ(format.m_NumTraces, 2);
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) {
        dlg->TracesEdit()->setText(QStringLiteral("5"));
        dlg->OkButton()->click();
    });
    EXPECT_TRUE(AskUser(format));
    EXPECT_EQ(format.m_NumTraces, 5);
    // Only the trace count was edited. The interval 0.5 and type 1 must survive the trip through
    // the controls and back unchanged.
    EXPECT_FLOAT_EQ(format.m_SampleInterval, 0.5f);
    EXPECT_EQ(format.m_SampleType, 1);
}

TEST(QtReaderDialogs, AnswerWhileTheyLiveAndTheAnswerersBeforeThemAfterwards)
{
    // The order of construction matters: the scripted answerer is installed first and the Qt
    // dialogs on top of it, so the inner scope shows the later one taking over and its end shows
    // the earlier one coming back.
    CScriptedReaderDialogs scripted;   // OK with the layout offered
    CBinaryFormatSettings format{2, 0.5f, 1, 0};
    {
        CQtReaderDialogs dialogs;
        WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) { dlg->reject(); });
        EXPECT_FALSE(AskUser(format));
        // The scripted answerer records what it is offered. An empty list shows the question went
        // to the Qt dialog alone and was not passed on after the rejection.
        EXPECT_TRUE(scripted.binaryOffered.empty());
        EXPECT_TRUE(UiRequests().Has<cFloatDetails>());
        EXPECT_TRUE(UiRequests().Has<CSONUnsupportedChanSettings>());
    }
    EXPECT_TRUE(AskUser(format));
    EXPECT_EQ(scripted.binaryOffered.size(), 1u);
    // The scripted set has no answer for this record, so the question must be unanswered again
    // once the Qt dialogs are gone. A leftover registration would show up here.
    EXPECT_FALSE(UiRequests().Has<cFloatDetails>());
}

// ---------------------------------------------------------------------------------------------------
// Text File Properties

namespace {

CReadAscSettings TextLayout(int nonDataRows)
{
    CReadAscSettings s;
    // The row count is the parameter because it decides whether a label row is allowed. The tab
    // width and label row keep the record's own initial values.
    s.m_NonDataRows = nonDataRows;
    s.m_SkipColumns = 1;
    s.m_SampleInterval = 2.0f;
    // The preview carries CR LF line ends as a file may. The edit treats each pair as one line
    // break and toPlainText gives back a plain LF, hence the different text expected in the test
    // below.
    s.m_Preview = "time\tleft\tright\r\n0\t1.5\t2.5\r\n";
    return s;
}

} // namespace

TEST(ReadAsc, ShowsThePreviewAndEnablesTheLabelRowOnlyWithNonDataRows)
{
    CReadAsc dlg;
    dlg.m_Settings = TextLayout(0);
    // The dialog must be active and not merely visible, since the label row is switched when focus
    // leaves the rows edit. Without real focus the Tab presses below would prove nothing, so a
    // failure ends the test here.
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Text File Properties"));
    EXPECT_EQ(dlg.PreviewEdit()->toPlainText(), QStringLiteral("time\tleft\tright\n0\t1.5\t2.5\n"));
    EXPECT_TRUE(dlg.PreviewEdit()->isReadOnly());
    EXPECT_EQ(LabelOf(dlg.LabelRowEdit()), QStringLiteral("Use row as labels (0 = no labels)"));
    EXPECT_EQ(dlg.SkipColumnsEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.IntervalEdit()->text(), QStringLiteral("2"));
    // With zero non-data rows there is no row that could hold labels, so the edit starts disabled.
    EXPECT_FALSE(dlg.LabelRowEdit()->isEnabled());

    // Leaving the non-data-rows edit decides it.
    TypeAndPress(dlg.NonDataRowsEdit(), QStringLiteral("1"), Qt::Key_Tab);
    EXPECT_TRUE(dlg.LabelRowEdit()->isEnabled());
    TypeAndPress(dlg.NonDataRowsEdit(), QStringLiteral("0"), Qt::Key_Tab);
    EXPECT_FALSE(dlg.LabelRowEdit()->isEnabled());
}

TEST(ReadAsc, RefusesValuesOutsideItsLimitsAndALabelRowBeyondTheNonDataRows)
{
    // Refusals arrive by two routes. Range errors raise a message box, which PressOk catches,
    // while the label row rule reports through the host, which keeps its messages in this object.
    CScriptedHost host;
    struct SCase {
        const char* skip;
        const char* rows;
        const char* interval;
        const char* label;
        const char* boxMessage;    // the range checks
        const char* hostMessage;   // the label row
    };
    // The first six rows step outside a fixed range, for example 128 against a maximum of 127 or
    // 0.0005 against a minimum of 0.001. In the last row label 3 is well within 0 to 500 and fails
    // only against the 2 non-data rows typed beside it.
    const SCase cases[] = {
        {"128", "2", "1", "0", "Please enter an integer between 0 and 127.", nullptr},
        {"-1", "2", "1", "0", "Please enter an integer between 0 and 127.", nullptr},
        {"0", "501", "1", "0", "Please enter an integer between 0 and 500.", nullptr},
        {"0", "2", "0.0005", "0", "Please enter a number between 0.001 and 1000.", nullptr},
        {"0", "2", "1001", "0", "Please enter a number between 0.001 and 1000.", nullptr},
        {"0", "2", "1", "-1", "Please enter an integer between 0 and 500.", nullptr},
        {"0", "2", "1", "3", nullptr, "The label row must be within the specified non-data rows."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.skip) + " " + c.rows + " " + c.interval + " " + c.label);
        // The host outlives the loop, so messages of the previous row are dropped before the
        // counts below are taken.
        host.messages.clear();
        CReadAsc dlg;
        dlg.m_Settings = TextLayout(2);
        dlg.show();
        Type(dlg.SkipColumnsEdit(), c.skip);
        Type(dlg.NonDataRowsEdit(), c.rows);
        Type(dlg.IntervalEdit(), c.interval);
        Type(dlg.LabelRowEdit(), c.label);
        EXPECT_EQ(PressOk(dlg), Texts(c.boxMessage));
        if (c.hostMessage) {
            // The count is asserted, not just expected, because the next two lines index the first
            // message.
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.hostMessage);
            // The mask 0xF0 keeps the icon bits of the message box type, so the comparison does
            // not depend on which buttons were asked for.
            EXPECT_EQ(host.messages[0].type & 0xF0u, unsigned(MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST(ReadAsc, OkHandsBackTheLayoutAndTheTabButtonsStepBySixteenDialogUnits)
{
    CReadAsc dlg;
    dlg.m_Settings = TextLayout(2);
    dlg.show();
    // A horizontal dialog unit is a quarter of the average character width. The starting tab stop
    // of 32 units is therefore 8 average characters, and computing it from the edit's own font
    // keeps the test independent of the platform's fonts.
    const double quarter = QFontMetricsF(dlg.PreviewEdit()->font()).averageCharWidth() / 4.0;
    EXPECT_DOUBLE_EQ(dlg.PreviewEdit()->tabStopDistance(), 32 * quarter);   // the edit's usual start
    // One step calls the handler directly and the next clicks the button, so the button's
    // connection is covered too. Together they go from 32 through 48 to 64.
    dlg.OnWider();
    dlg.WiderButton()->click();
    EXPECT_EQ(dlg.m_Settings.m_TabWidth, 64);
    EXPECT_DOUBLE_EQ(dlg.PreviewEdit()->tabStopDistance(), 64 * quarter);
    // Four clicks from 64 give 48, 32 and 16, and the fourth would reach 0. It is there to show
    // the width stopping at its lower limit.
    for (int i = 0; i < 4; ++i) dlg.NarrowerButton()->click();
    EXPECT_EQ(dlg.m_Settings.m_TabWidth, 16);   // never below 16
    EXPECT_DOUBLE_EQ(dlg.PreviewEdit()->tabStopDistance(), 16 * quarter);

    Type(dlg.SkipColumnsEdit(), "3");
    Type(dlg.NonDataRowsEdit(), "4");
    Type(dlg.IntervalEdit(), "0.25");
    // Label row 4 with 4 non-data rows is the highest one allowed, which complements the refusal
    // of row 3 with 2 rows in the test above.
    Type(dlg.LabelRowEdit(), "4");
    EXPECT_TRUE(PressOk(dlg).isEmpty());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_Settings.m_SkipColumns, 3);
    EXPECT_EQ(dlg.m_Settings.m_NonDataRows, 4);
    EXPECT_FLOAT_EQ(dlg.m_Settings.m_SampleInterval, 0.25f);
    EXPECT_EQ(dlg.m_Settings.m_LabelRow, 4);

    // Through the installed questions: Cancel leaves the caller's layout as it was.
    CQtReaderDialogs dialogs;
    CReadAscSettings layout = TextLayout(2);
    WhenShown<CReadAsc>([](CReadAsc* d) {
        d->SkipColumnsEdit()->setText(QStringLiteral("9"));
        d->reject();
    });
    EXPECT_FALSE(AskUser(layout));
    EXPECT_EQ(layout.m_SkipColumns, 1);
    WhenShown<CReadAsc>([](CReadAsc* d) {
        d->SkipColumnsEdit()->setText(QStringLiteral("9"));
        d->OkButton()->click();
    });
    EXPECT_TRUE(AskUser(layout));
    EXPECT_EQ(layout.m_SkipColumns, 9);
    // Only the skipped columns were edited, so the row count must come back as it was offered.
    EXPECT_EQ(layout.m_NonDataRows, 2);
}

// ---------------------------------------------------------------------------------------------------
// Annotation Layout

TEST(EDFAnnotLayout, OffersTheCurrentChoiceAndOkTakesTheNewOneAndTheBox)
{
    CQtReaderDialogs dialogs;
    CEDFAnnotLayoutSettings layout;
    layout.m_Text = "This is an EDF+ file that contains one or more TALs.";
    layout.m_TalCount = 12;
    layout.m_Choice = 1;

    // What the dialog shows is copied out while it is open, since its controls are not available
    // after AskUser returns. The flags start at the opposite of what is expected: if the handler
    // never ran, second would still be false and cancelShown true, and both checks would fail.
    struct SSeen {
        QString title, count, text, secondText;
        bool second = false, cancelShown = true;
    } seen;
    WhenShown<CEDFAnnotLayout>([&](CEDFAnnotLayout* d) {
        seen.title = d->windowTitle();
        seen.count = d->CountEdit()->text();
        seen.second = d->ChoiceButton(1)->isChecked();
        seen.cancelShown = d->CancelButton()->isVisible();
        seen.text = d->ChoiceButton(0)->text();
        seen.secondText = d->ChoiceButton(1)->text();
        d->ChoiceButton(0)->setChecked(true);
        d->CheckBox()->setChecked(true);
        d->accept();
    });
    EXPECT_TRUE(AskUser(layout));
    EXPECT_EQ(seen.title, QStringLiteral("Annotation Layout"));
    EXPECT_EQ(seen.count, QStringLiteral("12"));
    EXPECT_TRUE(seen.second);
    EXPECT_FALSE(seen.cancelShown);
    EXPECT_EQ(seen.text, QStringLiteral("Place any subsequent TALs in separate event channels"));
    EXPECT_EQ(seen.secondText,
              QStringLiteral("Place any subsequent TALs within the same Annotation signal in the same event channel"));
    EXPECT_EQ(layout.m_Choice, 0);
    EXPECT_TRUE(layout.m_NoShowAgain);

    // Escape: the choice stays and the ticked box counts for nothing.
    layout.m_NoShowAgain = false;
    // Both controls are moved before Escape, so unchanged values in the record prove that they
    // were discarded. Escape is used because this dialog shows no Cancel button.
    WhenShown<CEDFAnnotLayout>([](CEDFAnnotLayout* d) {
        d->ChoiceButton(1)->setChecked(true);
        d->CheckBox()->setChecked(true);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskUser(layout));
    EXPECT_EQ(layout.m_Choice, 0);
    EXPECT_FALSE(layout.m_NoShowAgain);
}

// ---------------------------------------------------------------------------------------------------
// Read Data Format

TEST(ReadDataFormat, ShowsTheSourceTableAndHandsBackTheFiveNumbers)
{
    CReadDataFormat dlg;
    // The third row has two cells and the others three. The model must take its width from the
    // longest row, giving 4 by 3, and answer for the missing cell at row 2, column 2 with an empty
    // string.
    dlg.m_Format.m_Source = {{"scorer", "dlc", "dlc"}, {"bodyparts", "nose", "nose"}, {"coords", "x"}, {"0", "1.5", "2.5"}};
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Read Data Format"));
    QAbstractItemModel* model = dlg.Grid()->model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->data(model->index(3, 2)).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), QString());   // a short row
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(dlg.Grid()->columnWidth(0), dlg.Grid()->columnWidth(1) / 2);
    EXPECT_EQ(dlg.RowsText()->text(), QStringLiteral("4 rows"));
    EXPECT_EQ(dlg.ColumnsText()->text(), QStringLiteral("3 cols"));
    EXPECT_EQ(dlg.minimumSize(), dlg.size());   // never smaller than it opened

    dlg.DlcButton()->click();
    // The preset fits the sample table: three heading rows above the first data row and one index
    // column on the left. The loop casts 0 to 4 to EEdit, so this array must stay in the order of
    // the enumerators, which is also the order of the five numbers compared at the end.
    const char* const dlc[] = {"3", "1", "0", "0", "1"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.Edit(CReadDataFormat::EEdit(i))->text(), QString::fromLatin1(dlc[i]));

    // 101 is one above the limit. The refusal leaves the dialog open with its other entries
    // intact, so the same dialog is corrected and accepted below.
    Type(dlg.Edit(CReadDataFormat::kBetweenXY), "101");
    EXPECT_EQ(PressOk(dlg), Texts("Please enter an integer between 0 and 100."));
    EXPECT_TRUE(dlg.isVisible());
    Type(dlg.Edit(CReadDataFormat::kBetweenXY), "2");
    EXPECT_TRUE(PressOk(dlg).isEmpty());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    const CReadDataFormatSettings& f = dlg.m_Format;
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the vector's commas into separate macro arguments. The fourth number is the 2
    // typed over the preset's 0.
    EXPECT_EQ((std::vector<int>{f.m_TopRows, f.m_LeftColumns, f.m_BeforeX, f.m_BetweenXY, f.m_AfterY}),
              (std::vector<int>{3, 1, 0, 2, 1}));

    CQtReaderDialogs dialogs;
    CReadDataFormatSettings format;
    format.m_Source = {{"1", "2"}};
    WhenShown<CReadDataFormat>([](CReadDataFormat* d) {
        d->Edit(CReadDataFormat::kTopRows)->setText(QStringLiteral("1"));
        d->accept();
    });
    EXPECT_TRUE(AskUser(format));
    EXPECT_EQ(format.m_TopRows, 1);
}

// ---------------------------------------------------------------------------------------------------
// File details

namespace {

// Fills the fields that every details record shares, for whichever record type the caller names;
// fields of the specific type are left for the test to set. The figures agree with each other:
// 1000 samples at 0.1 ms last 100 ms.
template <class T> T Details(bool showCancel)
{
    T d;
    d.m_Path = "/data/Recording.dat";
    d.m_Comment = "first line\r\nsecond line\r\n";
    d.m_NumTraces = 4;
    d.m_NumSamples = 1000;
    d.m_SampleInterval = 0.1;
    d.m_Duration = 100.0;
    d.m_ShowCancel = showCancel;
    return d;
}

} // namespace

TEST(FileDetails, ShowsTheDetailsAndTakesBackOnlyHowItClosed)
{
    CFileDetails dlg(Details<cFileDetails>(false));
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("File Information"));
    EXPECT_EQ(dlg.TracesEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.SamplesEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(dlg.IntervalEdit()->text(), QStringLiteral("0.1"));
    EXPECT_EQ(dlg.DurationEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.CommentEdit()->toPlainText(), QStringLiteral("first line\nsecond line\n"));
    EXPECT_EQ(dlg.PathText()->text(), QStringLiteral("/data/Recording.dat"));
    EXPECT_EQ(LabelOf(dlg.SamplesEdit()), QStringLiteral("Number samples per trace"));
    EXPECT_EQ(dlg.NoShowAgainCheck()->text(), QStringLiteral("Do not show this again on loading files."));
    EXPECT_FALSE(dlg.CancelButton()->isVisible());   // not offered from File > Info

    // A typed interval is checked; the user's figures never reach the record's caller.
    Type(dlg.IntervalEdit(), "0");
    // Zero lies below the smallest interval accepted. It is refused because it was typed; the slow
    // file below shows that the same range is not applied to a figure the user left alone.
    EXPECT_EQ(PressOk(dlg), Texts("Please enter a number between 1e-05 and 1000000."));
    EXPECT_TRUE(dlg.isVisible());
    Type(dlg.IntervalEdit(), "0.2");
    dlg.NoShowAgainCheck()->setChecked(true);
    EXPECT_TRUE(PressOk(dlg).isEmpty());
    EXPECT_FALSE(dlg.m_Details.m_Cancelled);
    EXPECT_TRUE(dlg.m_Details.m_NoShowAgain);

    // A file's own interval outside the range does not stop OK.
    cFileDetails slow = Details<cFileDetails>(true);
    // 2,000,000 is twice the upper limit. No Type call follows, so the interval edit is never
    // marked as modified and OK must go through, otherwise such a file could not be opened at all.
    slow.m_SampleInterval = 2.0e6;
    CFileDetails slowDlg(slow);
    slowDlg.show();
    EXPECT_TRUE(slowDlg.CancelButton()->isVisible());   // offered while opening
    EXPECT_TRUE(PressOk(slowDlg).isEmpty());
    EXPECT_EQ(slowDlg.result(), int(QDialog::Accepted));

    // Cancel, with the box as the user left it.
    CFileDetails cancelled(Details<cFileDetails>(true));
    cancelled.show();
    cancelled.NoShowAgainCheck()->setChecked(true);
    cancelled.CancelButton()->click();
    // Both flags are checked because Cancel must not discard the ticked box, unlike Escape in the
    // annotation layout dialog above.
    EXPECT_TRUE(cancelled.m_Details.m_Cancelled);
    EXPECT_TRUE(cancelled.m_Details.m_NoShowAgain);
}

TEST(WavDetails, ShowsSampleSizeAndRateWithoutAComment)
{
    cWavDetails d = Details<cWavDetails>(false);
    d.m_BitsPerSample = 16;
    d.m_SamplesPerSecond = 44100;
    CWavDetails dlg(d);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Waveform Audio"));
    EXPECT_EQ(dlg.BitsEdit()->text(), QStringLiteral("16"));
    EXPECT_EQ(dlg.RateEdit()->text(), QStringLiteral("44100"));
    EXPECT_EQ(LabelOf(dlg.TracesEdit()), QStringLiteral("Channels: (mono or stereo)"));
    EXPECT_EQ(LabelOf(dlg.SamplesEdit()), QStringLiteral("Number of samples  per channel"));
    EXPECT_EQ(LabelOf(dlg.BitsEdit()), QStringLiteral("Quality (8 or 16 bits per channel)"));
    EXPECT_EQ(dlg.RateEdit()->toolTip(), QStringLiteral("Show frequency at which wav file recorded."));
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("Close"));
    // The record does carry a comment, filled in by Details, so the edit is hidden because of the
    // kind of dialog and not because there was nothing to show.
    EXPECT_FALSE(dlg.CommentEdit()->isVisible());
    EXPECT_TRUE(dlg.PathText()->isVisible());
}

TEST(EDFInfo, ListsTheChannelsAndOpensTheAnnotationsWhileLoading)
{
    // The annotation listing is shown as a host message, so the scripted host stands in for the
    // window the user would see and lets the test count how often it opened.
    CScriptedHost host;
    cEDFDetails d = Details<cEDFDetails>(true);
    d.m_FileType = "EDF+ continuous record";
    d.m_Patient = "X F 01-JAN-1970 Anon";
    // The total is a text and differs on purpose from the 4 traces set by Details, so a mix-up
    // between the total and the active count would be noticed.
    d.m_TotalSignals = "5";
    d.m_NumRecords = 30;
    d.m_RecordDuration = 1.0 / 3.0;
    d.m_Channels = {{"1", "EEG Fpz-Cz", "10.000", "uV", "HP:0.5Hz", "AgAgCl"},
                    {"2", "Resp", "1000.000", "", "", ""}};
    d.m_Annotations = "Record: 1, Annotation Signal: 5\r\nTAL: 1\r\n";
    d.m_ShowAnnotationsAtStart = true;
    CEDFInfo dlg(d);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("European Data Format Information"));
    EXPECT_EQ(dlg.Edit(0)->text(), QStringLiteral("EDF+ continuous record"));
    EXPECT_EQ(dlg.Edit(5)->text(), QStringLiteral("5"));   // total beside the active count
    EXPECT_EQ(dlg.TracesEdit()->text(), QStringLiteral("4"));
    EXPECT_TRUE(dlg.TracesEdit()->isVisible());
    EXPECT_EQ(dlg.Edit(6)->text(), QStringLiteral("30"));
    EXPECT_EQ(dlg.Edit(7)->text(), QStringLiteral("0.333333333333333"));   // 15 significant digits
    EXPECT_EQ(LabelOf(dlg.IntervalEdit()), QStringLiteral("File sample interval (ms)"));
    EXPECT_FALSE(dlg.CommentEdit()->isVisible());

    QTreeWidget* list = dlg.ChannelList();
    ASSERT_EQ(list->columnCount(), 6);
    EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Pre-filter"));
    EXPECT_EQ(list->columnWidth(0), 50);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("EEG Fpz-Cz"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("1000.000"));

    // The listing opened by itself; the button opens it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.messages.size() == 1; }, 2000));
    EXPECT_EQ(host.messages[0].text, d.m_Annotations);
    EXPECT_TRUE(dlg.ViewAnnotationsButton()->isEnabled());
    // No wait is needed this time: the click runs its handler directly, so the second message is
    // there when click returns. Only the automatic opening comes later, which is why the first one
    // was waited for.
    dlg.ViewAnnotationsButton()->click();
    EXPECT_EQ(host.messages.size(), 2u);

    // From File > Info with no listing: nothing opens and the button is off.
    host.messages.clear();
    d.m_Annotations.clear();
    d.m_ShowAnnotationsAtStart = false;
    CEDFInfo info(d);
    info.show();
    // The automatic listing opens some time after show, so events are run before checking that
    // nothing came. Without this the empty list would prove nothing.
    Pump();
    EXPECT_FALSE(info.ViewAnnotationsButton()->isEnabled());
    EXPECT_TRUE(host.messages.empty());
}

// The header's 80-character patient and recording fields open showing their starts (as read from
// test_generator.edf of the fixtures), not scrolled to their ends.
TEST(EDFInfo, LongPatientAndRecordingFieldsShowTheirStarts)
{
    CScriptedHost host;
    cEDFDetails d = Details<cEDFDetails>(true);
    d.m_Patient = "abcxyz99 M 30-JUN-1969 Hans_Muller patient                                      ";
    d.m_Recording = "Startdate 04-APR-2011 Dr._X Mr._Spotty test_generator unit test file            ";
    CEDFInfo dlg(d);
    dlg.show();
    Pump();
    // Edits 1 and 2 hold the patient and recording fields. QLineEdit::setText leaves the cursor at
    // the end, which scrolls a long text out of view, so position 0 shows that the dialog moved it
    // back after filling them.
    for (int k : {1, 2}) {
        // The box shows the text from its first character (where the box is narrower than the field,
        // as on the X platform's fonts, the end stays hidden instead).
        EXPECT_EQ(dlg.Edit(k)->cursorPosition(), 0) << k;
    }
    EXPECT_TRUE(dlg.Edit(1)->text().startsWith(QStringLiteral("abcxyz99")));
}

TEST(QtReaderDialogs, EachDetailsRecordGetsItsOwnDialogAndItsAnswersComeBack)
{
    CQtReaderDialogs dialogs;
    CScriptedHost host;   // takes the EDF listing
    cAxonDetails abf = Details<cAxonDetails>(true);
    abf.m_FileVersion = 2.0f;
    abf.m_FileType = "Gap free";
    abf.m_AcquisitionText = "Created 2020-06-16";
    cFreeFileDetails text = Details<cFreeFileDetails>(true);
    text.m_Text = "Number of episodes: 3\r\n";
    cEDFDetails edf = Details<cEDFDetails>(true);
    edf.m_Annotations = "TAL: 1\r\n";
    edf.m_ShowAnnotationsAtStart = true;
    cWavDetails wav = Details<cWavDetails>(true);
    cFileDetails plain = Details<cFileDetails>(true);
    cSONDetails son = Details<cSONDetails>(true);
    cCEDinfo cfs = Details<cCEDinfo>(true);

    struct SCase {
        // The record is held by its base type, so AskUser sees a cFileDetails whichever row is
        // running. The right dialog can then be found only from the record's actual type, which is
        // what this table tests.
        cFileDetails* record;
        const char* dialogClass;
        const char* title;
        bool cancel;
    };
    const SCase cases[] = {
        {&plain, "CFileDetails", "File Information", false},
        {&wav, "CWavDetails", "Waveform Audio", true},
        {&edf, "CEDFInfo", "European Data Format Information", false},
        {&abf, "CAxonDetails", "File Information", true},
        {&text, "CFreeFileDetails", "File Information", false},
        {&son, "CSONDetails", "File Information", true},
        {&cfs, "CCEDinfo", "CED Signal File Information", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.dialogClass);
        QString shownClass, shownTitle;
        // Waiting for the base dialog class covers every row, since the specific dialogs derive
        // from it. The class name comes from the virtual metaObject, so it names the dialog
        // actually built and not CFileDetails each time.
        WhenShown<CFileDetails>([&](CFileDetails* dlg) {
            shownClass = QString::fromLatin1(dlg->metaObject()->className());
            shownTitle = dlg->windowTitle();
            dlg->NoShowAgainCheck()->setChecked(true);
            // Let an annotation listing that opens by itself come up first.
            QTimer::singleShot(0, dlg, [dlg, cancel = c.cancel] {
                // The outcome alternates between rows so that both ways of closing are seen across
                // the dialog types. The flag is copied into the closure because this part runs
                // later, from the event loop.
                if (cancel)
                    dlg->CancelButton()->click();
                else
                    dlg->OkButton()->click();
            });
        });
        // Cleared first, so the true found after the call must have come from the box ticked in
        // this dialog.
        c.record->m_NoShowAgain = false;
        AskUser(*c.record);
        EXPECT_EQ(shownClass, QString::fromLatin1(c.dialogClass));
        EXPECT_EQ(shownTitle, QString::fromLatin1(c.title));
        EXPECT_EQ(c.record->m_Cancelled, c.cancel);
        EXPECT_TRUE(c.record->m_NoShowAgain);
    }
    // Of the seven records only the EDF one has annotations and asks for them at the start, so one
    // message in total also shows that no other dialog opened a listing.
    EXPECT_EQ(host.messages.size(), 1u);   // the EDF listing
}

TEST(AxonDetails, ShowsVersionTypeAndTheAcquisitionText)
{
    cAxonDetails d = Details<cAxonDetails>(false);
    // A float widened to double would read about 1.83000004. The edit is expected to show the
    // short form 1.83.
    d.m_FileVersion = 1.83f;
    d.m_FileType = "Episodic";
    d.m_AcquisitionText = "Episodic stimulation\r\n10 sweeps";
    CAxonDetails dlg(d);
    dlg.show();
    EXPECT_EQ(dlg.VersionEdit()->text(), QStringLiteral("1.83"));
    EXPECT_EQ(dlg.TypeEdit()->text(), QStringLiteral("Episodic"));
    EXPECT_EQ(LabelOf(dlg.TypeEdit()), QStringLiteral("File Type"));
    EXPECT_EQ(dlg.TypeEdit()->toolTip(), QStringLiteral("Gap free or episodic recording"));
    EXPECT_EQ(dlg.AcquisitionEdit()->toPlainText(), QStringLiteral("Episodic stimulation\n10 sweeps"));

    cFreeFileDetails t = Details<cFreeFileDetails>(false);
    t.m_Text = "line 1\r\nline 2";
    CFreeFileDetails free(t);
    free.show();
    EXPECT_EQ(free.TextEdit()->toPlainText(), QStringLiteral("line 1\nline 2"));
    // The trace count and path are hidden here even though Details filled both, because this
    // dialog presents its information as one free text.
    EXPECT_FALSE(free.TracesEdit()->isVisible());
    EXPECT_FALSE(free.PathText()->isVisible());

    // The information in tab-separated columns, as the AxoGraph X reader writes it: every line shows
    // whole on one line, with no scrolling sideways.
    t.m_Text = "/data/AxoGraph X File.axgx\r\n\r\nNumber of traces: 6\t\tNumber of episodes: 1\r\n"
               "Total samples per trace: 1000\t\tNumber of samples pre trace per episode: 1000\r\n"
               "Recording duration: 49.950000\t\tEpisode duration: 50.000000\r\n"
               "Sample interval (ms): 0.050000\t\tSample frequency (Hz): 20000.000000\r\n";
    CFreeFileDetails wide(t);
    wide.show();
    // The layout must reach its final size before lines are counted, since wrapping depends on the
    // width of the edit.
    QApplication::processEvents();
    QPlainTextEdit* edit = wide.TextEdit();
    // Each line of the text is one block of the document, and a block that wraps reports more than
    // one layout line. Blank lines count as one, so the same check holds for them.
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        // A plain text document lays its blocks out only when they are needed. Asking for the
        // rectangle forces it; without the call a block not yet painted could report no lines.
        edit->document()->documentLayout()->blockBoundingRect(b);   // lays the block out
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
    }
    // This belongs with the line count above: with wrapping off every block would have one line
    // however long it was, and only the missing scroll bar shows that the lines really fit.
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
}
