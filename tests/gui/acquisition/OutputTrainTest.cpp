// The simple pulse train on the Output tab of the general board recording, on the simulated board
// the chooser offers (outputs of -10 to +10 V): each box's range, format and first value, and a level
// beyond the outputs' range refused with the range message, the channel and its preview unchanged.
#include "SimBoardChooserFixture.h"

#include <QTabWidget>

#include "acquisition/stimulus/StimPreview.h"
#include "kit/PropSheetBar.h"

namespace {

// The pulses the preview draws: its columns rising above the level before them.
int PulsesDrawn(const CStimPreviewStrip* strip)
{
    const auto& y = strip->Preview().Columns();
    int rises = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i] < y[i - 1]) ++rises;
    return rises;
}

}   // namespace

TEST_F(SimBoardChooserTest, OutputTrainBoxesKeepToTheBoardsOutputRange)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    auto* view = OpenThroughChooser<CDTGenAcqView>("DT board");
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    QTabWidget* sheet = view->GetSheetBar()->GetSheet();
    for (int i = 0; i < sheet->count(); ++i)
        if (sheet->tabText(i) == QStringLiteral("Output")) sheet->setCurrentIndex(i);
    ASSERT_EQ(view->GetSheetBar()->GetActivePage(), page);
    QApplication::processEvents();
    TypeAndPress(page->m_pChannels, QStringLiteral("1"), Qt::Key_Tab);
    ASSERT_EQ(doc.m_nDACsInUse, 1);
    cAcqPropPageStimSimple* train = page->m_pSimple;
    ASSERT_TRUE(train->isVisible());

    struct SCase {
        const char* box;
        CNumericEditWithSpin* edit;
        double min, max;
        const char* format;
        double first;
    };
    const SCase cases[] = {
        {"Edit chan:", train->m_pChannel, 1, 1, "%d", 1},
        {"DC", train->m_pDC, -10, 10, "%.2lf", 0},
        {"Delay", train->m_pDelay, 0, FLT_MAX, "%.2lf", 10},
        {"Dur", train->m_pDuration, 0, FLT_MAX, "%.2lf", 10},
        {"Amp (V)", train->m_pAmplitude, -10, 10, "%.2lf", 1},
        {"Interval", train->m_pInterval, 0.01f, FLT_MAX, "%.2lf", 20},
        {"Count", train->m_pCount, 0, 2147483647, "%d", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.box);
        const bool whole = c.edit->GetKind() != CNumericEditWithSpin::kFloat;
        EXPECT_EQ(whole ? double(c.edit->GetIntMin()) : double(c.edit->GetFloatMin()), c.min);
        EXPECT_EQ(whole ? double(c.edit->GetIntMax()) : double(c.edit->GetFloatMax()), c.max);
        EXPECT_EQ(c.edit->GetFormat().toStdString(), c.format);
        EXPECT_EQ(whole ? double(c.edit->GetIntValue()) : double(c.edit->GetFloatValue()), c.first);
    }

    // Three pulses of 5 ms at 2 V, 20 ms apart from 10 ms, over a preview of 100 ms; then a level of 11 V is refused and nothing
    // changes.
    auto* preview = train->findChild<CStimPreviewStrip*>(QStringLiteral("TrainPreview"));
    ASSERT_NE(preview, nullptr);
    auto* previewDur = train->findChild<QLineEdit*>(QStringLiteral("PreviewDuration"));
    ASSERT_NE(previewDur, nullptr);
    TypeAndPress(previewDur, QStringLiteral("100"), Qt::Key_Tab);
    TypeAndPress(train->m_pDelay, QStringLiteral("10"), Qt::Key_Tab);
    TypeAndPress(train->m_pDuration, QStringLiteral("5"), Qt::Key_Tab);
    TypeAndPress(train->m_pInterval, QStringLiteral("20"), Qt::Key_Tab);
    TypeAndPress(train->m_pAmplitude, QStringLiteral("2"), Qt::Key_Tab);
    TypeAndPress(train->m_pCount, QStringLiteral("3"), Qt::Key_Tab);
    ASSERT_EQ(doc.m_arOutputPulses[0].size(), 3u);
    ASSERT_EQ(PulsesDrawn(preview), 3);
    const std::vector<int> drawn = preview->Preview().Columns();
    CMessageCatcher catcher;
    for (CNumericEditWithSpin* level : {train->m_pDC, train->m_pAmplitude}) {
        const int before = int(catcher.texts.size());
        TypeAndPress(level, QStringLiteral("11"), Qt::Key_Tab);
        ASSERT_TRUE(catcher.WaitFor(before + 1));
        EXPECT_EQ(catcher.Last().toStdString(), "Please enter a number between -10.000000 and 10.");
    }
    EXPECT_EQ(doc.m_fDCLevel[0], 0.0f);
    ASSERT_EQ(doc.m_arOutputPulses[0].size(), 3u);
    EXPECT_EQ(doc.m_arOutputPulses[0][0]->m_fAmplitude, 2.0f);
    EXPECT_EQ(preview->Preview().Columns(), drawn);
}
