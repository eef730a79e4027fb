// Analyse (external data) > Curve fit: pasted points fitted with a typed equation, a refused equation,
// a fit that fails without changing the parameters, the continuous curve over the graph's x axis and
// the boxes whose change voids a result.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "fitting/CurveFitGen.h"
#include "fitting/EquationFit.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

class CurveFitGenMenuTest : public ShellTest {
protected:
    // Analyse (external data) > Curve fit, from its menu item (enabled with no document open): the
    // window it opens, or null.
    CCurveFitGen* OpenCurveFit()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Curve fit"});
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CCurveFitGen*>(m_Shell.Commands().Host().OwnedWindow(kCurveFitGen));
    }
};

TEST_F(CurveFitGenMenuTest, PastedPointsFittedByATypedEquation)
{
    QPointer<CCurveFitGen> dlg = OpenCurveFit();   // no document needed
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Non_Linear Curve Fit");
    // It opens on its one point (0, 0) with "a + x" at a = 1: one residual of 1, so
    // BIC = 1 ln(1 / 1) + 1 ln 1 = 0.
    EXPECT_EQ(dlg->NumPointsEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->m_pBIC->text(), QStringLiteral("0"));
    ASSERT_EQ(dlg->FittedY().size(), 1u);
    EXPECT_EQ(dlg->FittedY()[0], 1.0);

    // Points pasted out of order; "Sort" puts them in ascending x, each y with its x, and the fitted
    // values follow.
    QApplication::clipboard()->setText(QStringLiteral("3\t6.8\n0\t1.1\n4\t9.1\n2\t5.2\n1\t2.9\n"));
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Paste")) b->click();
    ASSERT_EQ(dlg->X().size(), 5u);
    ASSERT_NE(dlg->SortButton(), nullptr);
    dlg->SortButton()->click();
    EXPECT_EQ(dlg->X(), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dlg->Y(), (std::vector<double>{1.1, 2.9, 5.2, 6.8, 9.1}));
    EXPECT_EQ(dlg->FittedY(), (std::vector<double>{1, 2, 3, 4, 5}));   // a + x with a = 1

    // Refused equations keep the old one, and say why: a constant ("5") is no function of x.
    struct SRefused {
        const char* equation;
        const char* message;
    };
    for (const SRefused& r : {SRefused{"a + c * x", kFitSkippedLetterText}, SRefused{"5", kFitNeedsXText},
                              SRefused{"b * x", kFitNeedsAText}, SRefused{"a * 2", kFitNeedsXText}}) {
        m_Host->messages.clear();
        dlg->m_pEquation->setText(QString::fromLatin1(r.equation));
        emit dlg->m_pEquation->KillFocus(0);
        EXPECT_EQ(m_Host->LastMessage(), r.message) << r.equation;
        EXPECT_EQ(dlg->m_Equation, "a + x");
        EXPECT_EQ(dlg->m_pEquation->text(), QStringLiteral("a + x"));
    }
    dlg->m_pEquation->setText(QStringLiteral("a + b * x"));
    emit dlg->m_pEquation->KillFocus(0);
    EXPECT_EQ(dlg->m_NumParams, 2);

    // scipy.stats.linregress (scipy 1.10.1): a = 1.04, b = 1.99; p value scipy.special.gammaincc(3 / 2, 0.107 / 2).
    dlg->OnCurveFit();
    EXPECT_NEAR(dlg->m_Params[0], 1.04, 1e-7);   // to the default criterion, 0.001 %
    EXPECT_NEAR(dlg->m_Params[1], 1.99, 1e-7);
    EXPECT_NEAR(dlg->FitState().pValue, 0.9909843652986805, 1e-9);
    EXPECT_NE(dlg->FitState().report.find("p1 = 1.040000\t+/- 0.146287"), std::string::npos);
    ASSERT_EQ(dlg->FittedY().size(), 5u);
    EXPECT_NEAR(dlg->FittedY()[4], 9.0, 1e-7);

    // A parameter the curve does not depend on: the fit fails and nothing moves.
    dlg->m_pEquation->setText(QStringLiteral("a + b * x + 0 * c"));
    emit dlg->m_pEquation->KillFocus(0);
    const auto before = dlg->m_Params;
    dlg->OnCurveFit();
    EXPECT_EQ(m_Host->LastMessage(), kFitSingularText);
    EXPECT_EQ(dlg->m_Params, before);

    // The colour buttons: the fitted values' colour (the data stay black) and the continuous curve's.
    auto choose = [this](int swatch) {
        OnNextModal([swatch](QWidget* w) {
            auto* chooser = qobject_cast<CChooseColour*>(w);
            ASSERT_NE(chooser, nullptr);
            chooser->GetSwatch(swatch)->click();
        });
    };
    CXYGraph* graph = dlg->Graph();
    choose(10);   // blue
    dlg->ColourButton()->click();
    EXPECT_EQ(graph->Data().Series(1).m_Colour, CChooseColour::Palette()[10]);
    EXPECT_EQ(graph->Data().Series(0).m_Colour, COLORREF(0));
    dlg->m_pContinuous->click();
    ASSERT_EQ(graph->GetNumSeries(), 3);
    EXPECT_EQ(graph->Data().Series(2).m_Colour, COLORREF(0xFF00FF));   // magenta at first
    choose(9);                                                         // green
    dlg->m_pFitCurveColour->click();
    EXPECT_EQ(dlg->m_pFitCurveColour->GetColour(), CChooseColour::Palette()[9]);
    EXPECT_EQ(graph->Data().Series(2).m_Colour, CChooseColour::Palette()[9]);
    EXPECT_EQ(graph->Data().Series(1).m_Colour, CChooseColour::Palette()[10]);
    dlg->close();
}

// The continuous curve spans the graph's x axis, also after the x range is set by hand with X
// auto-scaling off, and again when auto-scaling comes back; a fit through every point has a residual
// SD of "0"; leaving "Test X" with a new value clears the test result, leaving "Convg crit" with a new
// value clears the fit's results.
TEST_F(CurveFitGenMenuTest, ContinuousCurveOverTheXAxisAndBoxesThatVoidResults)
{
    QPointer<CCurveFitGen> dlg = OpenCurveFit();
    ASSERT_NE(dlg, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("0\t1\n1\t2\n2\t3\n"));
    QPushButton* fit = nullptr;
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Paste")) b->click();
        if (b->text() == QStringLiteral("Curve fit")) fit = b;
    }
    ASSERT_EQ(dlg->X().size(), 3u);
    ASSERT_NE(fit, nullptr);
    // a + x with a = 1 is the data: every residual 0.
    fit->click();
    EXPECT_EQ(dlg->m_Params[0], 1.0);
    EXPECT_EQ(dlg->m_pResidSD->text(), QStringLiteral("0"));

    // Test X: a new value clears the result, the same value keeps it.
    auto leave = [](CEditEnter* e, const char* text) {
        e->setText(QString::fromLatin1(text));
        emit e->KillFocus(0);
    };
    leave(dlg->m_pTestX, "2");
    dlg->OnTestCalc();
    EXPECT_EQ(dlg->m_pTestY->text(), QStringLiteral("3.00000"));
    leave(dlg->m_pTestX, "2");
    EXPECT_EQ(dlg->m_pTestY->text(), QStringLiteral("3.00000"));
    leave(dlg->m_pTestX, "5");
    EXPECT_TRUE(dlg->m_pTestY->text().isEmpty());
    // Convg crit: a new criterion voids the fit's figures.
    ASSERT_GT(dlg->FitState().iterDone, 0);
    leave(dlg->m_pConv, "0.01");
    EXPECT_EQ(dlg->m_ConvCrit, 0.01);
    EXPECT_EQ(dlg->FitState().iterDone, 0);
    EXPECT_EQ(dlg->m_pIterDone->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->FitState().rms, -1.0);

    // The continuous curve: 101 points from one end of the x axis to the other.
    CXYGraph* graph = dlg->Graph();
    auto curveSpansAxis = [graph] {
        ASSERT_EQ(graph->GetNumSeries(), 3);
        const auto& curve = graph->Data().Series(2);
        ASSERT_EQ(curve.m_nPoints, 101);
        EXPECT_DOUBLE_EQ(curve.X(0), graph->GetXMin());
        EXPECT_DOUBLE_EQ(curve.X(100), graph->GetXMax());
        EXPECT_DOUBLE_EQ(curve.Y(100), 1.0 + graph->GetXMax());   // a + x
    };
    dlg->m_pContinuous->click();
    curveSpansAxis();
    // X auto-scaling off, x maximum typed as 10: the curve reaches 10.
    dlg->AutoScaleXCheck()->click();
    ASSERT_FALSE(graph->IsAutoScaleX());
    graph->Edit(IDC_GRAPH_XMAX)->setText(QStringLiteral("10"));
    emit graph->Edit(IDC_GRAPH_XMAX)->EditLostFocus(IDC_GRAPH_XMAX);
    ASSERT_EQ(graph->GetXMax(), 10.0);
    curveSpansAxis();
    // Auto-scaling on again: the axis and the curve back over the data.
    dlg->AutoScaleXCheck()->click();
    ASSERT_LT(graph->GetXMax(), 10.0);
    curveSpansAxis();
    dlg->close();
}

TEST_F(CurveFitGenMenuTest, AConstantEquationTypedAndLeftIsRefusedAloud)
{
    // "5" typed over the equation and left with Tab, then with Return: the message says why, and the
    // box and the fit keep the equation in force.
    QPointer<CCurveFitGen> dlg = OpenCurveFit();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(ShowActive(dlg));
    ASSERT_EQ(dlg->m_pEquation->text(), QStringLiteral("a + x"));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        m_Host->messages.clear();
        TypeAndPress(dlg->m_pEquation, QStringLiteral("5"), key);
        QApplication::processEvents();
        ASSERT_FALSE(m_Host->messages.empty()) << "\"5\" went back to \"a + x\" in silence";
        EXPECT_EQ(m_Host->LastMessage().rfind("The equation must be a function of x", 0), 0u) << m_Host->LastMessage();
        EXPECT_EQ(dlg->m_pEquation->text(), QStringLiteral("a + x"));
        EXPECT_EQ(dlg->m_Equation, "a + x");
    }
    dlg->close();
}
