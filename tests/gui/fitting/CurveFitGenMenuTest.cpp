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
#include "view/VertAxis.h"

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
    // The window's button with text, or null.
    static QPushButton* Button(CCurveFitGen* dlg, const char* text)
    {
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }
    // Points pasted from the clipboard through "Paste".
    static void Paste(CCurveFitGen* dlg, const char* rows)
    {
        QApplication::clipboard()->setText(QString::fromLatin1(rows));
        Button(dlg, "Paste")->click();
    }
    // text typed into a box and left.
    static void Leave(CEditEnter* e, const char* text)
    {
        e->setText(QString::fromLatin1(text));
        emit e->KillFocus(0);
    }
};

namespace {

// y = 5 exp(-x / 2) + 1 + noise at x = 0 .. 19, the noise normal with SD 0.1 (numpy 1.24
// default_rng(7).normal(0, 0.1, 20)), rounded to 4 decimals.
const char* const kDecayRows = "0\t6.0001\n1\t4.0625\n2\t2.8120\n3\t2.0266\n4\t1.6312\n5\t1.3113\n6\t1.2549\n"
                               "7\t1.2850\n8\t1.0424\n9\t0.9935\n10\t1.0827\n11\t1.0561\n12\t1.0229\n"
                               "13\t0.9145\n14\t1.0016\n15\t1.0723\n16\t0.8673\n17\t0.9553\n18\t0.8105\n"
                               "19\t0.8714\n";

}   // namespace

// a exp(-x / b) + c from a 4, b 1.5, c 0.5 with Data SD 1. One iteration reports on the curve it
// starts from, and the fit then converges to the least-squares parameters.
TEST_F(CurveFitGenMenuTest, AnIterationReportsOnItsStartAndTheFitConvergesToTheLeastSquares)
{
    QPointer<CCurveFitGen> dlg = OpenCurveFit();
    ASSERT_NE(dlg, nullptr);
    Paste(dlg, kDecayRows);
    ASSERT_EQ(dlg->X().size(), 20u);
    Leave(dlg->m_pEquation, "a*exp(-x/b)+c");
    ASSERT_EQ(dlg->m_NumParams, 3);
    Leave(dlg->m_pParams[0], "4");
    Leave(dlg->m_pParams[1], "1.5");
    Leave(dlg->m_pParams[2], "0.5");
    dlg->m_pMaxIter->setText(QStringLiteral("1"));
    Button(dlg, "Curve fit")->click();

    // The iteration written out by hand (numpy 1.24): derivatives by steps of a thousandth of each
    // parameter, residuals at the start, r^2 about 0 (no earlier mean of the fit), RMS sqrt(SSQ / 17),
    // the parameters moved by the whole Gauss-Newton step with standard errors sqrt(V(j, j)) RMS and
    // two-tailed t probabilities (scipy 1.10.1 t.sf), and no standard error of a fitted value yet.
    EXPECT_EQ(dlg->m_pIterDone->text(), QStringLiteral("1"));
    EXPECT_NEAR(dlg->FitState().rms, 0.840980104262869, 1e-9);
    EXPECT_NEAR(dlg->m_pRms->text().toDouble(), 0.840980104262869, 1e-9);
    EXPECT_NEAR(dlg->m_Params[0], 5.01326096369, 1e-8);
    EXPECT_NEAR(dlg->m_Params[1], 2.06001091528, 1e-8);
    EXPECT_NEAR(dlg->m_Params[2], 0.980611095958, 1e-8);
    const std::string& report = dlg->FitState().report;
    for (const char* line :
         {"Corr. Coeff. = 0.925304\tr*r = 0.856188\r\nRMS Error = 0.840980\td.f. = 17\r\n\r\n",
          "p1 = 5.013261\t+/- 0.828172\tp = 0.000013\r\n", "p2 = 2.060011\t+/- 0.644807\tp = 0.005307\r\n",
          "p3 = 0.980611\t+/- 0.226575\tp = 0.000457\r\n",
          "\r\n\r\nx\ty_raw\ty_fit\tresid (raw-fit)\tSEest\tY_fit Lo\tY_fit Hi\r\n"
          "0.00\t6.000\t4.500\t1.500\t0.000\t4.500\t4.500\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nnot in\n" << report;
    EXPECT_EQ(report.rfind("Corr. Coeff.", 0), 0u);
    // The chi-square probability of SSQ = 17 RMS^2 = 12.0232 with 17 degrees of freedom (scipy
    // chi2.sf), kept in single precision.
    EXPECT_EQ(dlg->FitState().pValue, double(0.79872984f));

    // From the start again, the fit runs to three iterations within the criterion (the sixth) and
    // lands on scipy.optimize.curve_fit's parameters (scipy 1.10.1) to the accuracy of derivatives by
    // steps of a thousandth of the parameter.
    Button(dlg, "Revert")->click();
    EXPECT_EQ(dlg->m_Params[0], 4.0);
    EXPECT_EQ(dlg->m_pRms->text(), QStringLiteral("-1"));
    dlg->m_pMaxIter->setText(QStringLiteral("100"));
    Button(dlg, "Curve fit")->click();
    EXPECT_EQ(dlg->FitState().iterDone, 6);
    const double fitted[] = {5.046646617, 1.997577999, 0.9630311711};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(dlg->m_Params[std::size_t(j)], fitted[j], 5e-5 * fitted[j]) << j;
    EXPECT_NEAR(dlg->FitState().rms, 0.0816318, 1e-6);
    // The last change, some 1e-5 %, shows whole, clear of the "p value" caption beside it.
    QApplication::processEvents();
    QLabel* pCaption = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("p value")) pCaption = l;
    ASSERT_NE(pCaption, nullptr);
    ASSERT_GT(dlg->m_pDelta->text().size(), 15) << dlg->m_pDelta->text().toStdString();
    EXPECT_GE(dlg->m_pDelta->width(), dlg->m_pDelta->fontMetrics().horizontalAdvance(dlg->m_pDelta->text()));
    EXPECT_FALSE(dlg->m_pDelta->geometry().intersects(pCaption->geometry()));
    dlg->close();
}

// The iteration's edges: one point (no degree of freedom), an iteration that meets a value that is
// not a number, and equations whose names the parser does not know.
TEST_F(CurveFitGenMenuTest, OnePointANotANumberAndUnknownNames)
{
    QPointer<CCurveFitGen> dlg = OpenCurveFit();
    ASSERT_NE(dlg, nullptr);
    // The window's one point (0, 0) with a + x: a goes to 0, through every point, with no refusal;
    // RMS divides by one degree of freedom at least and the residual SD of one point is 0.
    Button(dlg, "Curve fit")->click();
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();
    EXPECT_NEAR(dlg->m_Params[0], 0.0, 1e-12);
    EXPECT_GT(dlg->FitState().iterDone, 0);
    EXPECT_NEAR(dlg->FitState().rms, 0.0, 1e-12);
    EXPECT_EQ(dlg->m_pResidSD->text(), QStringLiteral("0"));
    EXPECT_NE(dlg->FitState().report.find("d.f. = 0"), std::string::npos) << dlg->FitState().report;

    // ln(a) + x on y = x - 2 from a = 1: the first step, by hand -2 / (1000 ln 1.001), takes a below 0,
    // and the next iteration meets ln of a negative number. The fit stops with its warning on the
    // parameters that iteration started from, its figures cleared.
    Paste(dlg, "0\t-2\n1\t-1\n2\t0\n");
    Leave(dlg->m_pEquation, "ln(a) + x");
    Leave(dlg->m_pParams[0], "1");
    m_Host->messages.clear();
    Button(dlg, "Curve fit")->click();
    EXPECT_EQ(m_Host->LastMessage(), kFitNotANumberText);
    EXPECT_NEAR(dlg->m_Params[0], 1.0 - 2.0 / (1000.0 * std::log(1.001)), 1e-9);
    EXPECT_NEAR(dlg->m_pParams[0]->text().toDouble(), dlg->m_Params[0], 1e-13);
    EXPECT_EQ(dlg->FitState().rms, -1.0);
    EXPECT_EQ(dlg->m_pIterDone->text(), QStringLiteral("0"));
    // "Revert" goes back to where the fit started.
    Button(dlg, "Revert")->click();
    EXPECT_EQ(dlg->m_Params[0], 1.0);

    // A name the parser does not know ("y") or an unfinished expression is refused with the parser's
    // message, the equation in force kept; "gamma" and "cbrt" are known.
    struct SEquation {
        const char* text;
        bool taken;
    };
    for (const SEquation& e : {SEquation{"a + x + y", false}, SEquation{"a + x +", false},
                               SEquation{"a * gamma(x + 1) + b", true}, SEquation{"a * cbrt(x) + b", true}}) {
        m_Host->messages.clear();
        const std::string before = dlg->m_Equation;
        Leave(dlg->m_pEquation, e.text);
        EXPECT_EQ(dlg->m_Equation, e.taken ? std::string(e.text) : before) << e.text;
        EXPECT_EQ(m_Host->messages.empty(), e.taken) << e.text << ": " << m_Host->LastMessage();
        if (e.taken)
            EXPECT_EQ(dlg->m_NumParams, 2) << e.text;
        else
            EXPECT_EQ(dlg->m_pEquation->text().toStdString(), before) << e.text;
    }
    dlg->close();
}

// A maximum typed at or below the minimum, or a minimum above the maximum, is refused aloud on
// either axis, and the range in force stays.
TEST_F(CurveFitGenMenuTest, ACrossedAxisRangeIsRefused)
{
    QPointer<CCurveFitGen> dlg = OpenCurveFit();
    ASSERT_NE(dlg, nullptr);
    Paste(dlg, "0\t1\n1\t2\n2\t3\n");
    CXYGraph* graph = dlg->Graph();
    dlg->AutoScaleXCheck()->click();
    dlg->findChild<QCheckBox*>(QStringLiteral("autoY"))->click();
    ASSERT_FALSE(graph->IsAutoScaleX());
    ASSERT_FALSE(graph->IsAutoScaleY());
    struct SCase {
        const char* name;
        int edit;
        EGraphLimit min, max;
        bool typedIntoMax;
        double past;   // how far the typed value lies beyond the other limit
    };
    const SCase cases[] = {
        {"x maximum below the minimum", IDC_GRAPH_XMAX, kXMin, kXMax, true, 1.0},
        {"x maximum at the minimum", IDC_GRAPH_XMAX, kXMin, kXMax, true, 0.0},
        {"x minimum above the maximum", IDC_GRAPH_XMIN, kXMin, kXMax, false, 1.0},
        {"y maximum below the minimum", IDC_GRAPH_YMAX, kYMin, kYMax, true, 1.0},
        {"y maximum at the minimum", IDC_GRAPH_YMAX, kYMin, kYMax, true, 0.0},
        {"y minimum above the maximum", IDC_GRAPH_YMIN, kYMin, kYMax, false, 1.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double min = graph->Axes().GetLimit(c.min), max = graph->Axes().GetLimit(c.max);
        ASSERT_LT(min, max);
        const QString shown = graph->Edit(c.edit)->text();
        m_Host->messages.clear();
        graph->Edit(c.edit)->setText(QString::number(c.typedIntoMax ? min - c.past : max + c.past));
        emit graph->Edit(c.edit)->EditLostFocus(c.edit);
        EXPECT_EQ(m_Host->LastMessage(), kAxisLimitsCrossedText);
        EXPECT_EQ(graph->Axes().GetLimit(c.min), min);
        EXPECT_EQ(graph->Axes().GetLimit(c.max), max);
        EXPECT_EQ(graph->Edit(c.edit)->text(), shown);
    }
    dlg->close();
}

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

    // scipy.stats.linregress (scipy 1.10.1): a = 1.04, b = 1.99; p value scipy.special.gammaincc(3 / 2, 0.107 / 2),
    // kept in single precision.
    dlg->OnCurveFit();
    EXPECT_NEAR(dlg->m_Params[0], 1.04, 1e-7);   // to the default criterion, 0.001 %
    EXPECT_NEAR(dlg->m_Params[1], 1.99, 1e-7);
    EXPECT_EQ(dlg->FitState().pValue, double(float(0.9909843652986805)));
    EXPECT_NE(dlg->FitState().report.find("p1 = 1.040000\t+/- 0.146287"), std::string::npos);
    ASSERT_EQ(dlg->FittedY().size(), 5u);
    EXPECT_NEAR(dlg->FittedY()[4], 9.0, 1e-7);

    // A parameter the curve does not depend on: a zero pivot makes the step not a number, the fit
    // fails and nothing moves.
    dlg->m_pEquation->setText(QStringLiteral("a + b * x + 0 * c"));
    emit dlg->m_pEquation->KillFocus(0);
    const auto before = dlg->m_Params;
    dlg->OnCurveFit();
    EXPECT_EQ(m_Host->LastMessage(), kFitNotANumberText);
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
