// Analyse (external data) > Robust fit: points pasted, loaded and dropped, the robust polynomial with
// its coefficients, the LOWESS series, the messages, and the data saved as text.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <iterator>
#include <valarray>

#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "fitting/RobustFitGen.h"
#include "graphs/ExternalXYData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

namespace {

// A noisy quadratic with one point 8 above it (x = 0 .. 11), as rows in descending x.
const char* const kRobustQuadraticRows =
    "11\t8.6221\n10\t6.9798\n9\t5.6183\n8\t4.3837\n7\t11.4144\n6\t2.5877\n"
    "5\t2.0103\n4\t1.5917\n3\t1.4062\n2\t1.3958\n1\t1.6021\n0\t2.0\n";

void RobustEnter(CEditEnter* edit, const char* text)
{
    edit->setText(QString::fromLatin1(text));
    emit edit->KillFocus(0);
}

}  // namespace

class RobustFitMenuTest : public ShellTest {
protected:
    CRobustFitGen* Open()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Robust fit"});
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());   // no document needed
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CRobustFitGen*>(m_Shell.Commands().Host().OwnedWindow(kRobustFitGen));
    }
};

TEST_F(RobustFitMenuTest, PastedPointsGetARobustPolynomialAndASmoothing)
{
    QPointer<CRobustFitGen> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Robust Fit");
    CXYGraph* graph = dlg->Graph();

    // A header row, then the points in descending x: sorted with a message, then fitted.
    QApplication::clipboard()->setText(QStringLiteral("x,y\n") + QString::fromLatin1(kRobustQuadraticRows));
    dlg->OnBnClickedPaste();
    EXPECT_TRUE(m_Host->notices.empty());   // a header before the first point is skipped quietly
    EXPECT_EQ(m_Host->LastMessage(), kRobustDataSorted);
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "12");
    EXPECT_EQ(dlg->SourceLabel()->text(), "from clipboard");
    ASSERT_EQ(dlg->X().size(), 12u);
    EXPECT_EQ(dlg->X()[0], 0.0);
    EXPECT_EQ(dlg->Y()[7], 11.4144);
    // Degree 2, 3 bisquare rounds at 6 MAD: numpy 1.24 polyfit reweighted from the latest fit gives
    // 2.00421758934, -0.503609384917, 0.100365483642 ("%lg": 6 significant digits).
    EXPECT_EQ(dlg->m_strCoeffs, "2.00422\r\n-0.503609\r\n0.100365\r\n");
    ASSERT_EQ(graph->GetNumSeries(), 1);
    EXPECT_EQ(graph->Data().Series(0).m_nPoints, 12);
    ASSERT_EQ(graph->Data().GetNumPolyLines(), 1);
    EXPECT_NEAR(graph->Data().PolyLine(0).m_Coeffs[1], -0.503609384917, 1e-8);
    EXPECT_EQ(graph->Data().PolyLine(0).m_Colour, COLORREF(255));
    EXPECT_EQ(graph->Data().PolyLine(0).m_nWidth, 2);

    // No robustness rounds: the plain least-squares quadratic (numpy polyfit: 1.14516456044, ...).
    RobustEnter(dlg->RobustIterEdit(), "0");
    EXPECT_EQ(dlg->m_strCoeffs, "1.14516\r\n0.21943\r\n0.0422682\r\n");
    // Degree 0: one coefficient, the mean of y.
    RobustEnter(dlg->DegreeEdit(), "0");
    EXPECT_EQ(dlg->m_strCoeffs, "4.13434\r\n");

    // The colour button recolours the polynomial only.
    OnNextModal([](QWidget* w) {
        auto* chooser = qobject_cast<CChooseColour*>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->GetSwatch(10)->click();   // blue
    });
    dlg->ColourButton()->click();
    EXPECT_EQ(graph->Data().PolyLine(0).m_Colour, CChooseColour::Palette()[10]);
    EXPECT_EQ(graph->Data().Series(0).m_Colour, COLORREF(0));

    // Smoothing: the half-window enabled, the coefficient label not; 12 points take a half window
    // of 3 (7 points) but not of 6 (13 points).
    dlg->SmoothRadio()->click();
    EXPECT_TRUE(dlg->HalfWindowEdit()->isEnabled());
    EXPECT_FALSE(dlg->CoeffsLabel()->isEnabled());
    ASSERT_EQ(graph->GetNumSeries(), 2);
    EXPECT_EQ(graph->Data().GetNumPolyLines(), 0);
    EXPECT_EQ(dlg->Smoothed().size(), 12u);
    const std::size_t messages = m_Host->messages.size();
    RobustEnter(dlg->HalfWindowEdit(), "6");
    ASSERT_EQ(m_Host->messages.size(), messages + 1);
    EXPECT_EQ(m_Host->LastMessage(), kRobustHalfWindowTooLarge);
    EXPECT_EQ(graph->GetNumSeries(), 1);   // the data only
    EXPECT_TRUE(dlg->Smoothed().empty());

    // Local lines without robustness over 7 of 20 unevenly spaced points: statsmodels 0.13.5
    // lowess(y, x, frac=7/20, it=0, delta=0) gives 0.164849607201 at the first point and
    // -0.685947251542 at the eleventh.
    QApplication::clipboard()->setText(
        "0 0.1\r\n0.7 0.4465\r\n1.1 0.5956\r\n2 0.8874\r\n2.6 1.0991\r\n3.3 0.9678\r\n4.1 0.6385\r\n"
        "4.5 0.441\r\n5.4 -0.1132\r\n6 -0.3442\r\n6.8 -0.7255\r\n7.1 -0.8988\r\n8 -1.0239\r\n8.9 -0.8632\r\n"
        "9.3 -0.6128\r\n10.2 -0.1033\r\n11 0.3304\r\n11.4 0.5317\r\n12.5 0.839\r\n13 1.078\r\n");
    RobustEnter(dlg->HalfWindowEdit(), "3");
    RobustEnter(dlg->DegreeEdit(), "1");
    dlg->OnBnClickedPaste();
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "20");
    ASSERT_EQ(graph->GetNumSeries(), 2);
    ASSERT_EQ(graph->Data().Series(1).m_nPoints, 20);
    EXPECT_NEAR(graph->GetPointY(1, 0), 0.164849607201, 1e-9);
    EXPECT_NEAR(graph->GetPointY(1, 10), -0.685947251542, 1e-9);
    EXPECT_EQ(graph->Data().Series(1).m_Colour, CChooseColour::Palette()[10]);

    // Nothing numeric: the message, the points kept. A row that is not two numbers after the first
    // point: the notice, the row skipped.
    QApplication::clipboard()->setText("a b\nc d\n");
    dlg->OnBnClickedPaste();
    EXPECT_EQ(m_Host->LastMessage(), kXYNoData);
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "20");
    QApplication::clipboard()->setText("1;2\n0 1\n1 2\nn/a\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n");
    dlg->OnBnClickedPaste();
    ASSERT_EQ(m_Host->notices.size(), 1u);
    EXPECT_EQ(m_Host->notices[0], kXYIgnoredRow);
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "8");
    // Already ascending: no sorting message; a straight line smooths to itself.
    EXPECT_NE(m_Host->LastMessage(), kRobustDataSorted);
    ASSERT_EQ(dlg->Smoothed().size(), 8u);
    EXPECT_NEAR(dlg->Smoothed()[3], 4.0, 1e-9);
    dlg->close();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isNull());
}

// Numbers that are no finite value (beyond the double range, "nan", "inf") make a row non-numeric: it
// is ignored with the notice, not read as 0 or carried into the fit as NaN or infinity. A number too
// small for a double reads as 0.
TEST_F(RobustFitMenuTest, PastedRowsWithoutFiniteValuesAreIgnored)
{
    QPointer<CRobustFitGen> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("1 5\n1e400 6\nnan 7\n3 inf\n4 8\n5 9\n1e-400 4\n"));
    dlg->OnBnClickedPaste();
    EXPECT_EQ(m_Host->notices.size(), 3u);   // one per ignored row
    EXPECT_EQ(dlg->X(), (std::vector<double>{0.0, 1.0, 4.0, 5.0}));
    EXPECT_EQ(dlg->Y(), (std::vector<double>{4.0, 5.0, 8.0, 9.0}));
    dlg->close();
    QApplication::processEvents();
}

TEST_F(RobustFitMenuTest, LoadedAndDroppedFilesAndTheDataSavedAsText)
{
    QPointer<CRobustFitGen> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // A file: every line that is not two numbers raises the notice, the header too.
    const std::string path = WriteFile(m_Dir, "points.txt", std::string("x\ty\n") + kRobustQuadraticRows);
    m_Host->fileChoices.push_back({path});
    dlg->OnBnClickedLoad();
    ASSERT_FALSE(m_Host->fileDialogs.empty());
    EXPECT_EQ(m_Host->fileDialogs.back().title, "Data File");
    EXPECT_EQ(m_Host->notices.size(), 2u);   // the header and the empty last line
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "12");
    EXPECT_EQ(dlg->SourceLabel()->text(), QString::fromStdString(path));
    EXPECT_EQ(dlg->m_strCoeffs, "2.00422\r\n-0.503609\r\n0.100365\r\n");

    // Saved as text and read back: the polynomial's coefficients, then the points.
    const std::string saved = (std::filesystem::path(m_Dir.path().toStdString()) / "fit.txt").string();
    m_Host->fileChoices.push_back({saved});
    dlg->CopyButton()->Action(ID_GRAPH_SAVE_TEXT)->trigger();
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "Polynomial line series:\t1\r\nCoeff order\tCoeff value\r\n0\t2.004218\r\n"
                             "1\t-0.503609\r\n2\t0.100365\r\n\r\nX1\tY1\t\r\n0.000000\t2.000000\t\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    dlg->CopyButton()->Action(ID_GRAPH_COPY_TEXT)->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("7.000000\t11.414400\t")));

    // Dropping: a .TXT in capitals is refused, data kept; of three .csv files only the first is read.
    bool refused = false;
    OnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        refused = box->text() == QString::fromLatin1(kXYDropTypeRefused);
        box->accept();
    });
    dlg->OnDropFiles({QString::fromStdString(WriteFile(m_Dir, "other.TXT", "1 2\n2 3\n"))});
    EXPECT_TRUE(refused);
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "12");
    const std::string first = WriteFile(m_Dir, "a.csv", "0,1\n1,3\n2,5\n3,7");
    const std::string second = WriteFile(m_Dir, "b.csv", "0,0");
    dlg->OnDropFiles({QString::fromStdString(first), QString::fromStdString(second), QString::fromStdString(second)});
    EXPECT_EQ(dlg->NumPointsEdit()->text(), "4");
    EXPECT_EQ(dlg->SourceLabel()->text(), QString::fromStdString(first));
    // The line 1 + 2x through them.
    ASSERT_EQ(dlg->Graph()->Data().GetNumPolyLines(), 1);
    const std::valarray<double>& c = dlg->Graph()->Data().PolyLine(0).m_Coeffs;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    EXPECT_NEAR(c[1], 2.0, 1e-9);
    EXPECT_NEAR(c[2], 0.0, 1e-9);
    dlg->close();
}

// A degree out of range typed and left, with Tab and with Return: refused with one message, the
// degree in force kept.
TEST_F(RobustFitMenuTest, ARefusedDegreeIsSaidOnce)
{
    QPointer<CRobustFitGen> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(ShowActive(dlg));
    QApplication::clipboard()->setText(QString::fromLatin1(kRobustQuadraticRows));
    dlg->OnBnClickedPaste();
    const QString coeffs = dlg->m_strCoeffs;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        // The message boxes are shown (and closed) while the key is handled.
        const CMessageCatcher boxes;
        TypeAndPress(dlg->DegreeEdit(), QStringLiteral("7"), key);
        QApplication::processEvents();
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(boxes.Last(), QStringLiteral("Please enter an integer between 0 and 6."));
        EXPECT_EQ(dlg->m_nDegree, 2);
        EXPECT_EQ(dlg->DegreeEdit()->text(), QStringLiteral("2"));
        EXPECT_EQ(dlg->m_strCoeffs, coeffs);
    }
    dlg->close();
}
