// Analyse > Non-linear curve fit on a decay: the fit of a typed equation, the refused equations, a
// failed fit that puts the parameters back, and "Subtract" into the recording's own file.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <fstream>

#include "commands/CommandHost.h"
#include "fitting/CurveFit.h"
#include "fitting/EquationFit.h"
#include "fitting/LeastSquaresFit.h"
#include "graphs/GraphCopyButton.h"
#include "kit/EditEnter.h"
#include "kit/SpinButton.h"
#include "support/TransformShellFixture.h"
#include "view/Skelmora.h"

namespace {

void CurveFitEnter(CEditEnter* edit, const QString& text)
{
    edit->setText(text);
    emit edit->KillFocus(0);
}

}   // namespace

class CurveFitMenuTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
    // Trace 0 a decay 2 + 5 exp(-t / 12 ms), trace 1 a constant 7.
    float SourceSample(int t, int i) const override
    {
        return t == 0 ? float(2.0 + 5.0 * std::exp(-i * 0.1 / 12.0)) : 7.0f;
    }

    CCurveFit* Open()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Non-linear curve fit"});
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CCurveFit*>(m_Shell.Commands().Host().OwnedWindow(kCurveFit));
    }
};

TEST_F(CurveFitMenuTest, FitsAnEquationAndSubtractsTheCurve)
{
    const std::string sourceComment = m_Doc->GetFileComment();
    QPointer<CCurveFit> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_GE(dlg->Data().size(), 4u);
    const int s = dlg->RegionStart();
    EXPECT_EQ(dlg->Data()[0], m_Doc->GetSampleValue(0, s));

    // Refused equations keep the old one.
    struct SRefused {
        const char* equation;
        const char* message;
    };
    // A constant ("5") is no function of t either, and is told so.
    for (const SRefused& r : {SRefused{"a + c * t", kFitSkippedLetterText}, SRefused{"a + b", kFitNeedsTText},
                              SRefused{"b * t", kFitNeedsAText}, SRefused{"5", kFitNeedsTText}}) {
        m_Forward->messages.clear();
        CurveFitEnter(dlg->m_pEquation, QString::fromLatin1(r.equation));
        ASSERT_FALSE(m_Forward->messages.empty()) << r.equation << ": refused in silence";
        EXPECT_EQ(m_Forward->messages.back().text, r.message) << r.equation;
        EXPECT_EQ(dlg->m_Equation, "a + b * t");
    }
    // Capitals are stored in lower case.
    CurveFitEnter(dlg->m_pEquation, QStringLiteral("A + B * EXP(-T / C)"));
    EXPECT_EQ(dlg->m_Equation, "a + b * exp(-t / c)");
    EXPECT_EQ(dlg->m_NumParams, 3);

    // From a = 1, b = 4, c = 8 the fit finds the decay (its t starts at the region's first sample).
    dlg->m_pParams[0]->setText(QStringLiteral("1"));
    dlg->m_pParams[1]->setText(QStringLiteral("4"));
    dlg->m_pParams[2]->setText(QStringLiteral("8"));
    dlg->m_pMaxIter->setText(QStringLiteral("100"));
    m_Forward->messages.clear();
    dlg->OnCurveFit();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    EXPECT_NEAR(dlg->m_Params[0], 2.0, 1e-5);
    EXPECT_NEAR(dlg->m_Params[1], 5.0 * std::exp(-s * 0.1 / 12.0), 1e-5);
    EXPECT_NEAR(dlg->m_Params[2], 12.0, 1e-4);
    EXPECT_LT(dlg->FitState().rms, 1e-5);
    EXPECT_NE(dlg->FitState().report.find("Parameter Estimates...\r\n"), std::string::npos);

    // Test noise is in the loaded values only: the subtracted trace is the recording less the curve.
    dlg->m_pNoise->setText(QStringLiteral("1"));
    emit dlg->m_pNoise->KillFocus(0);
    EXPECT_GT(std::fabs(dlg->Data()[0] - m_Doc->GetSampleValue(0, s)), 1e-6f);
    CurveFitEnter(dlg->m_pParams[0], QStringLiteral("2"));   // a reload starts a at the axis midpoint
    dlg->m_pWriteNew->setChecked(false);
    dlg->m_pAddTrace->setChecked(true);
    dlg->OnSubtract();
    QApplication::processEvents();
    DropViewNotices();
    const std::unique_ptr<CFloatDoc> out = OpenNativeDataFile(m_Path);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetNumTraces(), 3);   // the subtracted trace after its source
    for (int i = s; i < s + int(dlg->Data().size()); i += 97) {
        EXPECT_NEAR(out->GetSampleValue(1, i), 0.0f, 1e-4f) << i;
        EXPECT_EQ(out->GetSampleValue(2, i), 7.0f);
    }
    EXPECT_NE(out->GetHistoryText().find("Subtracted fitted curve"), std::string::npos);
    EXPECT_EQ(out->GetFileComment(), sourceComment);   // the recording's comment, nothing added
}

TEST_F(CurveFitMenuTest, AFailedFitPutsTheParametersBack)
{
    QPointer<CCurveFit> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // x is the time's second name, so it counts as a parameter that cannot change: a singular fit.
    CurveFitEnter(dlg->m_pEquation, QStringLiteral("a + b * t + x"));
    EXPECT_EQ(dlg->m_NumParams, 3);
    const auto before = dlg->m_Params;
    m_Forward->messages.clear();
    dlg->OnCurveFit();
    ASSERT_FALSE(m_Forward->messages.empty());
    EXPECT_EQ(m_Forward->messages.back().text, kFitSingularText);
    EXPECT_EQ(dlg->m_Params, before);
    EXPECT_EQ(dlg->FitState().rms, -1.0);
}

TEST_F(CurveFitMenuTest, TraceSpinTestTimeReadoutAndCopyMenu)
{
    QPointer<CCurveFit> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const int s = dlg->RegionStart();
    // The spin steps the trace within the document (two traces) and reloads.
    auto* spin = dlg->findChild<CSpinButton*>(QStringLiteral("traceSpin"));
    ASSERT_NE(spin, nullptr);
    for (int step : {1, 1}) emit spin->DeltaPos(step);
    EXPECT_EQ(dlg->m_Trace, 2);
    EXPECT_EQ(dlg->Data()[0], 7.0f);
    emit spin->DeltaPos(-1);
    EXPECT_EQ(dlg->m_Trace, 1);
    EXPECT_EQ(dlg->Data()[0], m_Doc->GetSampleValue(0, s));

    // A shown test result follows a new test time when the edit loses the focus: a + b t = 3 + 2 t.
    CurveFitEnter(dlg->m_pParams[0], QStringLiteral("3"));
    CurveFitEnter(dlg->m_pParams[1], QStringLiteral("2"));
    CurveFitEnter(dlg->m_pTestT, QStringLiteral("1.5"));
    EXPECT_TRUE(dlg->m_pTestResult->text().isEmpty());
    dlg->OnTestCalc();
    EXPECT_EQ(dlg->m_pTestResult->text(), "6.00000");
    CurveFitEnter(dlg->m_pTestT, QStringLiteral("4"));
    EXPECT_EQ(dlg->m_pTestResult->text(), "11.00000");

    // The readout: time across the region, value on the view's axis widened by a fifteenth each way.
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    const double hi = view->GetTraceAxisMax(0), lo = view->GetTraceAxisMin(0), m = (hi - lo) / 15.0;
    dlg->m_pGraph->repaint();
    const QRect r = dlg->m_pGraph->rect().adjusted(1, 1, -2, -2);
    const QPoint at(r.left() + r.width() / 4, r.top());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(dlg->m_pGraph->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dlg->m_pGraph, &move);
    const double duration = double(dlg->Data().size()) * 0.1;
    EXPECT_EQ(dlg->m_pMouseX->text(), QString::number(duration * (r.width() / 4) / r.width(), 'f', 2));
    EXPECT_EQ(dlg->m_pMouseY->text(),
              QString::number(lo - m + (hi - lo + 2 * m) * (r.bottom() - r.top()) / r.height(), 'f', 3));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dlg->m_pGraph, &leave);
    EXPECT_TRUE(dlg->m_pMouseX->text().isEmpty());

    // The Copy menu: the curve and the data as text, the pixels, and a metafile file.
    auto* copy = dlg->findChild<CGraphCopyButton*>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    copy->Action(ID_GRAPH_COPY_TEXT)->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), int(dlg->Data().size()) + 2);   // the header, a line per value, the last end
    EXPECT_EQ(lines[0], "fit\tdata");
    EXPECT_EQ(lines[2].toStdString(), StrFormat("%lf\t%f", 3.0 + 2.0 * 0.1, double(dlg->Data()[1])));
    copy->Action(ID_GRAPH_COPY_BITMAP)->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), dlg->m_pGraph->size());
    const std::string emf = m_Dir.path().toStdString() + "/fit.emf";
    m_Forward->fileChoices.push_back({emf});
    copy->Action(ID_GRAPH_SAVE_METAFILE)->trigger();
    std::ifstream in(emf, std::ios::binary);
    char head[4] = {};
    ASSERT_TRUE(in.read(head, 4));
    EXPECT_EQ(head[0], 1);   // EMR_HEADER
    dlg->close();
}

// The window's tips, and a trace beyond the recording's traces refused in its box with the range.
TEST_F(CurveFitMenuTest, TipsAndTheTraceRange)
{
    QPointer<CCurveFit> dlg = Open();
    ASSERT_NE(dlg, nullptr);
    struct STip {
        QWidget* control;
        const char* tip;
    };
    const STip tips[] = {
        {dlg->m_pTrace, "Enter ID of data trace."},
        {dlg->findChild<CSpinButton*>(QStringLiteral("traceSpin")), "Increment or decrement ID of data trace."},
        {dlg->m_pEquation, "Enter arithmetic expression defining function to which to fit data. "},
        {dlg->m_pParams[0], "Enter estimate for equation parameter. Updates as fitting progresses."},
        {dlg->m_pParams[7], "Enter estimate for equation parameter. Updates as fitting progresses."},
        {dlg->m_pStep,
         "Enter relative size of steps taken in fitting equation to data.  Small values work slower but may ensure "
         "convergence."},
        {dlg->m_pMaxIter,
         "Enter maximum number of iterations that will be performed before process stops to allow review."},
        {dlg->m_pIterDone, "Shows progress (number of iterations) in fit process."},
        {dlg->m_pConv,
         "Enter convergence criterion as maximum allowed percentage change in any parameter between iterations."},
        {dlg->m_pDelta,
         "Tracks progress towards convergence by showing largest percentage change in any parameter between "
         "successive iterations. "},
        {dlg->m_pRms,
         "Shows measure of goodness-of-fit between data and model.  DEPENDS on reasonably accurate estimate of SD."},
        {dlg->m_pPValue,
         "Shows probability that deviations of data from model could have arisen by chance if model correct"},
        {dlg->m_pDataSD, "Enter standard deviation of data. Use 1 if unknown."},
        {dlg->m_pTestT, "t (time) value for test calculation"},
        {dlg->m_pResidSD, "SD of residuals (= SD of data if good fit)"},
    };
    for (const STip& t : tips) {
        ASSERT_NE(t.control, nullptr) << t.tip;
        EXPECT_EQ(t.control->toolTip().toStdString(), t.tip);
    }
    for (const char* button : {"Details", "Test calc"}) {
        QPushButton* b = nullptr;
        for (QPushButton* p : dlg->findChildren<QPushButton*>())
            if (p->text() == QLatin1String(button)) b = p;
        ASSERT_NE(b, nullptr) << button;
        EXPECT_EQ(b->toolTip().toStdString(), std::string(button) == "Details"
                                                  ? "Click for detailed breakdown of parameters of fitted curve. "
                                                  : "Calculate the equation for time 'Test t' with the current "
                                                    "parameters");
    }

    // Two traces: 3 is refused with the range, trace 1 and its values stay.
    const std::vector<float> data = dlg->Data();
    CMessageCatcher catcher;
    CurveFitEnter(dlg->m_pTrace, QStringLiteral("3"));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 1 and 2."));
    EXPECT_EQ(dlg->m_Trace, 1);
    EXPECT_EQ(dlg->Data(), data);
    CurveFitEnter(dlg->m_pTrace, QStringLiteral("2"));
    EXPECT_EQ(catcher.texts.size(), 1);
    EXPECT_EQ(dlg->m_Trace, 2);
    EXPECT_EQ(dlg->Data()[0], 7.0f);
    dlg->close();
}
