// The wavelet analysis dialog from its menu item on a recording in a trace view: the coefficient map
// of a known sine between two cursors (against PyWavelets), selection by click, the colour table
// editor and the 3-D column graph reached from its buttons, and the text exports.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/FloatDoc.h"
#include "frequency/DWTAnalysis.h"
#include "frequency/MassEditDWT.h"
#include "frequency/ShowWavelet.h"
#include "frequency/WaveletTransform.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/MetalHeatMap.h"
#include "graphs/gl/ColumnGraphDlg.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/mEdit.h"
#include "support/ClipCheck.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

class DWTAnalysisMenuTest : public ShellTest {
protected:
    DWTAnalysisMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        // One trace of 20,000 samples at 0.1 ms: sin(0.01 i).
        CMemDoc source(1, 20000, 0.1, [](int, int i) { return float(std::sin(i * 0.01)); });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "dwt.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        ASSERT_NE(m_Shell.OpenDocumentFile(m_Path), nullptr);
        QApplication::processEvents();
        m_View = dynamic_cast<CSkelmora*>(GetActiveTraceView());
        ASSERT_NE(m_View, nullptr);
    }
    QColor Pixel(CDWTAnalysis* dlg, int level, int k) const
    {
        const QRect cell = dlg->CellRect(level, k);
        return dlg->grab(cell).toImage().pixelColor(cell.width() / 2, cell.height() / 2);
    }
    std::string m_Path;
    CSkelmora* m_View = nullptr;
};

// Cursors at 103.2 and 100 ms: 33 samples, so 5 levels of 32 samples from sample 1,000.
TEST_F(DWTAnalysisMenuTest, MapOfTheSamplesBetweenTheCursorsWithColourTableAndThreeDGraph)
{
    m_View->AddVertCursorAtTime(103.2);
    m_View->AddVertCursorAtTime(100.0);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Discrete wavelet transform"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QPointer<CDWTAnalysis> dlg;
    QColor before;
    bool edited = false, shown = false;
    CModalSequence dialogs({
        [&](QWidget* w) {
            dlg = qobject_cast<CDWTAnalysis*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), "Discrete Wavelet Transform");
            EXPECT_EQ(dlg->GetLevels(), 5);
            EXPECT_EQ(dlg->GetN(), 32);
            EXPECT_NEAR(dlg->GetStartTime(), 100.0, 1e-9);
            EXPECT_NEAR(dlg->GetDuration(), 3.2, 1e-9);
            EXPECT_EQ(dlg->WaveletCombo()->currentText(), "Daub-6");
            // The strip left of the graphs holds its boxes, names, autoscale boxes and copy buttons
            // side by side, none over another, and cuts no text.
            for (const std::string& o : OverlappingControls(dlg)) ADD_FAILURE() << o;
            for (const std::string& c : ClippedTexts(dlg)) ADD_FAILURE() << c;
            // PyWavelets 1.1.1, 'db3', pywt.dwt(mode='periodization') level by level down to two
            // smooth coefficients, each level's input rotated left by one sample (numpy.roll(a, -1)),
            // of sin(0.01 i) for i = 1000 .. 1031: residual 0..1, levels 4, 3, 2, 1.
            const struct {
                int index;
                double value;
            } ref[] = {{0, -2.608050473}, {1, -2.705513274},  {2, -0.242550859},  {3, 0.16770666},
                       {6, -0.151733196}, {14, -0.124106039}, {30, -0.078619339}, {31, 0.003092987}};
            for (const auto& r : ref) EXPECT_NEAR(dlg->Coefficients()[r.index], r.value, 2e-5) << r.index;
            EXPECT_NEAR(dlg->Signal()[0], std::sin(10.0), 1e-6);
            // Level 1 at position 0 is selected: 16 coefficients of 0.2 ms each, shown as "d1,0".
            EXPECT_EQ(dlg->GetSelectedLevel(), 1);
            EXPECT_EQ(dlg->GetLevelCount(), 16);
            EXPECT_EQ(dlg->CoeffLabel()->text(), "d1,0");
            EXPECT_EQ(dlg->GetSelectedIndex(), 16);

            // A click in the bottom row, right half: the residual's second coefficient.
            const QRect cell = dlg->CellRect(5, 1);
            QTest::mouseClick(dlg, Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(dlg->GetSelectedLevel(), 5);
            EXPECT_EQ(dlg->GetLevelCount(), 2);
            EXPECT_EQ(dlg->CoeffLabel()->text(), "r5,1");
            EXPECT_EQ(dlg->ValueEdit()->text(), "-2.71");
            // The top row's 11th cell: level 1, position 10.
            QTest::mouseClick(dlg, Qt::LeftButton, {}, dlg->CellRect(1, 10).center());
            EXPECT_EQ(dlg->CoeffLabel()->text(), "d1,10");
            EXPECT_EQ(dlg->GetSelectedIndex(), 26);

            // The map's cells are painted in their heat colours (power, 0 .. largest square).
            EXPECT_NEAR(dlg->ColourRange().powerTop, 2.705513274 * 2.705513274, 1e-3);
            before = Pixel(dlg, 5, 0);
            EXPECT_EQ(before, CClrButton::ToQColor(dlg->CellColour(dlg->Coefficients()[0])));
            QMetaObject::invokeMethod(dlg->ColTableButton(), &QPushButton::click, Qt::QueuedConnection);
        },
        [&](QWidget* w) {
            auto* heat = qobject_cast<CMetalHeatMap*>(w);
            ASSERT_NE(heat, nullptr);
            QLineEdit* max = heat->findChild<QLineEdit*>("max");
            ASSERT_NE(max, nullptr);
            EXPECT_NEAR(max->text().toDouble(), 7.32, 0.01);
            max->setText("20");
            heat->accept();
        },
        [&](QWidget* w) {
            ASSERT_EQ(w, dlg.data());
            // The range from the editor, autoscaling off: the residual's cell is darker now.
            EXPECT_FLOAT_EQ(dlg->ColourRange().powerTop, 20.0f);
            const QColor after = Pixel(dlg, 5, 0);
            EXPECT_NE(after, before);
            EXPECT_EQ(after, CClrButton::ToQColor(dlg->CellColour(dlg->Coefficients()[0])));
            edited = true;
            QMetaObject::invokeMethod(dlg->ThreeDButton(), &QPushButton::click, Qt::QueuedConnection);
        },
        [&](QWidget* w) {
            auto* g = qobject_cast<C3DColumnGraphDlg*>(w);
            ASSERT_NE(g, nullptr);
            shown = true;
            EXPECT_EQ(g->windowTitle(), "3D DWT Surface Graph");
            // One column per coefficient: 16 + 8 + 4 + 2 details and the residual's two, as powers.
            const std::vector<C3DColumnRec>& cols = g->Columns();
            ASSERT_EQ(cols.size(), 32u);
            EXPECT_NEAR(cols[14].value, 0.078619339 * 0.078619339, 1e-5);   // level 1, position 14
            EXPECT_FLOAT_EQ(cols[14].backZ, -0.5f);
            EXPECT_NEAR(cols[31].value, 2.705513274 * 2.705513274, 1e-3);   // the residual's second
            EXPECT_FLOAT_EQ(cols[31].leftX, 0.0f);
            g->reject();
        },
        [&](QWidget* w) {
            ASSERT_EQ(w, dlg.data());
            dlg->accept();
        },
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(edited);
    EXPECT_TRUE(shown);
}

// Levels, a typed coefficient rebuilding the signal, and the texts of the copy menus.
TEST_F(DWTAnalysisMenuTest, LevelsEditsAndTexts)
{
    m_View->AddVertCursorAtTime(100.0);
    m_View->AddVertCursorAtTime(101.0);   // 11 samples: 3 levels, 8 analysed
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Discrete wavelet transform"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDWTAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        ASSERT_EQ(dlg->GetN(), 8);
        // The signal text numbers the samples from 1 at the start time + i x 0.1 ms.
        dlg->CopyButton(2)->Action(ID_GRAPH_COPY_TEXT)->trigger();
        const QString signal = QApplication::clipboard()->text();
        EXPECT_TRUE(signal.startsWith(QString::asprintf("sample\ttime\tvalue\r\n1\t100.10\t%f\r\n", std::sin(10.0))))
            << signal.toStdString();
        EXPECT_EQ(signal.count("\r\n"), 9);
        // The map text: three levels (fs 10 kHz: d1 2500 - 5000 Hz, d2 1250 - 2500, residual 0 - 1250).
        dlg->CopyButton(0)->Action(ID_GRAPH_COPY_TEXT)->trigger();
        const QString map = QApplication::clipboard()->text();
        EXPECT_TRUE(
            map.startsWith("d1: frequency range 2500 - 5000 Hz\r\nstart time\tend time\tpower\r\n100.00\t100.20\t"))
            << map.toStdString();
        EXPECT_TRUE(map.contains("d2: frequency range 1250 - 2500 Hz\r\n"));
        EXPECT_TRUE(map.contains("r3: frequency range 0 - 1250\r\n"));

        // The residual's first coefficient typed as 0: the inverse transform rebuilds the signal
        // without it. Another wavelet and back transforms that signal, not the recording: still 0.
        dlg->LevelEdit()->SetValue(3, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->CoeffLabel()->text(), "r3,0");
        const float removed = dlg->Coefficients()[0], kept = dlg->Coefficients()[5];
        ASSERT_GT(std::fabs(removed), 0.1f);
        const float signal0 = dlg->Signal()[0];
        // Typed as it is shown (two decimals): the coefficient takes the typed value.
        const QString shown = QString::number(double(removed), 'f', 2);
        ASSERT_NE(shown.toFloat(), removed);
        TypeAndPress(dlg->ValueEdit(), shown, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(dlg->Coefficients()[0], shown.toFloat());
        TypeAndPress(dlg->ValueEdit(), "0", Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(dlg->Coefficients()[0], 0.0f);
        EXPECT_GT(std::fabs(dlg->Signal()[0] - signal0), 0.01f);
        for (int type : {0, 1}) {
            dlg->WaveletCombo()->setCurrentIndex(type);
            emit dlg->WaveletCombo()->activated(type);
        }
        EXPECT_NEAR(dlg->Coefficients()[0], 0.0f, 1e-5);
        EXPECT_NEAR(dlg->Coefficients()[5], kept, 1e-5);

        // Duration typed as 3.5 x 4 sample intervals: 15 samples, so 8 analysed (3 levels).
        TypeAndPress(dlg->DurationEdit(), "1.4", Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(dlg->GetLevels(), 3);
        EXPECT_EQ(dlg->DurationEdit()->text(), "0.80");
        TypeAndPress(dlg->DurationEdit(), "3.2", Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(dlg->GetLevels(), 5);
        EXPECT_EQ(dlg->GetN(), 32);
        EXPECT_EQ(dlg->GetSelectedLevel(), 3);
        // A duration beyond the recording's end (20,000 samples of 0.1 ms, from 100 ms) has no samples to analyse:
        // refused aloud, the analysis kept (not 2^28 samples asked of memory and drawn).
        {
            CMessageCatcher messages;
            TypeAndPress(dlg->DurationEdit(), "1e308", Qt::Key_Tab);
            ASSERT_TRUE(messages.WaitFor(1));
            EXPECT_EQ(messages.texts.value(0), "Please enter a number between 0 and 1900.");
            EXPECT_EQ(dlg->GetLevels(), 5);
            EXPECT_EQ(dlg->DurationEdit()->text(), "3.20");
        }
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// The relative start of a coefficient typed as it is shown selects that coefficient: with 16
// coefficients of 0.2 ms at level 1, 2.6 ms is the start of coefficient 13 (2.6 / 0.2 in single
// precision is 12.99999...), 2.7 ms lies inside it, 0.1 ms inside coefficient 0.
TEST_F(DWTAnalysisMenuTest, TypedRelativeStartSelectsTheCoefficientStartingThere)
{
    m_View->AddVertCursorAtTime(100.0);
    m_View->AddVertCursorAtTime(103.2);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Discrete wavelet transform"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDWTAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        ASSERT_EQ(dlg->GetN(), 32);
        auto* relStart = dlg->findChild<CEditEnter*>(QStringLiteral("relStart"));
        ASSERT_NE(relStart, nullptr);
        const struct {
            const char* text;
            int position;
        } cases[] = {{"2.6", 13}, {"0.1", 0}, {"2.7", 13}, {"3.0", 15}};
        for (const auto& c : cases) {
            TypeAndPress(relStart, QString::fromLatin1(c.text), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(dlg->GetPosition(), c.position) << c.text;
        }
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// A start time whose window would run past the recording's end is refused, and the analysis keeps
// the start its samples came from: the exported times are those of the samples analysed (numbered
// from 1 at the start + 0.1 ms).
TEST_F(DWTAnalysisMenuTest, RefusedStartTimeKeepsTheAnalysedStart)
{
    m_View->AddVertCursorAtTime(100.0);
    m_View->AddVertCursorAtTime(103.2);   // 32 samples from 100 ms
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Discrete wavelet transform"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDWTAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        ASSERT_EQ(dlg->GetN(), 32);
        {
            // The recording ends at 2000 ms: 32 samples from 1998 ms are not there.
            CMessageCatcher messages;
            dlg->StartEdit()->setText(QStringLiteral("1998"));
            emit dlg->StartEdit()->KillFocus(0);
            ASSERT_TRUE(messages.WaitFor(1));
        }
        EXPECT_DOUBLE_EQ(dlg->GetStartTime(), 100.0);
        EXPECT_EQ(dlg->StartEdit()->text(), "100");
        EXPECT_EQ(dlg->Signal()[0], float(std::sin(10.0)));
        dlg->CopyButton(2)->Action(ID_GRAPH_COPY_TEXT)->trigger();
        const QString signal = QApplication::clipboard()->text();
        EXPECT_TRUE(signal.startsWith(QString::asprintf("sample\ttime\tvalue\r\n1\t100.10\t%f\r\n", std::sin(10.0))))
            << signal.toStdString();
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// "Mass edit": a hard threshold of 0.1 on the selected level (level 1: coefficients 16 .. 31) zeroes
// exactly its coefficients below 0.1 in size, leaves the others, and the signal is rebuilt from
// them. "View": the inverse wavelet dialog with the dialog's wavelet (Daub-6) draws the finest-level
// wavelet at samples 41 .. 46 (PyWavelets 1.1.1 'db3' rec_hi, the same phase as in the core tests);
// a blank among the digits is refused and the digits come back.
TEST_F(DWTAnalysisMenuTest, MassEditAndViewButtons)
{
    m_View->AddVertCursorAtTime(103.2);
    m_View->AddVertCursorAtTime(100.0);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Discrete wavelet transform"});
    ASSERT_NE(item, nullptr);
    std::vector<float> before;
    bool massEdited = false, viewed = false;
    CModalSequence dialogs({
        [&](QWidget* w) {
            auto* dlg = qobject_cast<CDWTAnalysis*>(w);
            ASSERT_NE(dlg, nullptr);
            before.assign(dlg->Coefficients(), dlg->Coefficients() + dlg->GetN());
            WhenShown<CMassEditDWT>([&](CMassEditDWT* edit) {
                EXPECT_EQ(edit->windowTitle(), "Mass Edit DWT");
                EXPECT_TRUE(edit->ValueEdit()->isEnabled());
                EXPECT_FALSE(edit->KeepEdit()->isEnabled());
                edit->OperationRadio(1)->click();
                EXPECT_FALSE(edit->ValueEdit()->isEnabled());
                EXPECT_TRUE(edit->KeepEdit()->isEnabled());
                edit->OriginRadio(3)->click();
                EXPECT_FALSE(edit->KeepEdit()->isEnabled());
                EXPECT_TRUE(edit->AbsoluteEdit()->isEnabled());
                edit->AbsoluteEdit()->setText("0.1");
                edit->MethodRadio(1)->click();
                massEdited = true;
                edit->accept();
            });
            dlg->MassEditButton()->click();
            ASSERT_TRUE(massEdited);
            for (int i = 0; i < 32; ++i) {
                const float expected =
                    i >= 16 && std::fabs(before[std::size_t(i)]) < 0.1f ? 0.0f : before[std::size_t(i)];
                EXPECT_EQ(dlg->Coefficients()[i], expected) << i;
            }
            std::vector<float> back(dlg->Signal(), dlg->Signal() + 32);
            CWaveletTransform t;
            t.Set(1);
            t.Transform(back.data(), 32, 1);
            for (int i = 0; i < 32; ++i) EXPECT_NEAR(back[std::size_t(i)], dlg->Coefficients()[i], 1e-5) << i;
            WhenShown<CShowWavelet>([&](CShowWavelet* show) {
                EXPECT_EQ(show->TypeCombo()->currentText(), "Daub-6");
                const double rec[6] = {0.03522629188570953,  0.08544127388202666, -0.13501102001025458,
                                       -0.45987750211849154, 0.8068915093110925,  -0.33267055295008263};
                ASSERT_EQ(show->Wave().size(), 64u);
                for (int i = 0; i < 64; ++i)
                    EXPECT_NEAR(show->Wave()[std::size_t(i)], i >= 41 && i <= 46 ? rec[i - 41] : 0.0, 1e-6) << i;
                CMessageCatcher messages;
                QString digits(CShowWavelet::kInitialDigits);
                digits.chop(1);
                show->CoefEdit()->SetText(digits);   // the last slot left blank
                EXPECT_TRUE(messages.WaitFor(1));
                EXPECT_EQ(messages.Last(), "No blanks are allowed in the input string");
                EXPECT_EQ(show->CoefEdit()->GetText(), CShowWavelet::kInitialDigits);
                viewed = true;
                show->accept();
            });
            dlg->ViewButton()->click();
            EXPECT_TRUE(viewed);
            dlg->accept();
        },
    });
    item->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.Done(); }, 5000));
}

// "Save" of the inverse wavelet dialog writes the drawn waveform as a new one-trace recording at
// 1 ms per sample and opens it. Reference: PyWavelets 1.1.1 'db2' (Daub-4), the inverse of a unit
// coefficient 21 of the finest level of a 64-sample transform (pywt.idwt(mode='periodization') level
// by level, each level's output rotated right by one sample, numpy.roll(a, 1)).
TEST_F(DWTAnalysisMenuTest, InverseWaveletSavedAsANewRecording)
{
    const std::string out = (std::filesystem::path(m_Dir.path().toStdString()) / "wave.skmr-dat").string();
    const double rec[4] = {-0.12940952255126037, -0.2241438680420134, 0.8365163037378079, -0.48296291314453416};
    bool saved = false;
    WhenShown<CShowWavelet>([&](CShowWavelet* show) {
        ASSERT_EQ(show->Wave().size(), 64u);
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR(show->Wave()[std::size_t(i)], i >= 42 && i <= 45 ? rec[i - 42] : 0.0, 1e-6) << i;
        // Cancel in the file dialog writes nothing.
        m_Host->fileChoices.push_back({""});
        show->OnSave();
        EXPECT_FALSE(std::filesystem::exists(out));
        m_Host->fileChoices.push_back({out});
        show->OnSave();
        saved = true;
        show->accept();
    });
    CShowWavelet dlg(m_Shell.MainFrame());
    dlg.m_nWaveletType = 0;
    dlg.DoModal();
    ASSERT_TRUE(saved);
    auto doc = OpenNativeDataFile(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumTraces(), 1);
    EXPECT_EQ(doc->GetNumSamples(0), 64);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1.0);
    EXPECT_EQ(doc->GetFileComment(), "Inverse DWT");
    EXPECT_EQ(doc->GetTraceInfo(0), "Daub-4");
    const auto v = ReadAllSamples(*doc);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(v[0][std::size_t(i)], i >= 42 && i <= 45 ? rec[i - 42] : 0.0, 1e-6) << i;
    // The new file is open in the program.
    EXPECT_NE(m_Shell.Factory().FindOpenDocument(out), nullptr);
}
