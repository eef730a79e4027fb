// Analyse > Non-linear curve fit on a decay: the fit of a typed equation, the refused equations, a
// failed fit that puts the parameters back, and "Subtract" into the recording's own file.
#include <QApplication>
#include <cmath>

#include "commands/CommandHost.h"
#include "fitting/CurveFit.h"
#include "fitting/EquationFit.h"
#include "fitting/LeastSquaresFit.h"
#include "kit/EditEnter.h"
#include "support/TransformShellFixture.h"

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
    for (const SRefused& r : {SRefused{"a + c * t", kFitSkippedLetterText}, SRefused{"a + b", kFitNeedsTText},
                              SRefused{"b * t", kFitNeedsAText}}) {
        CurveFitEnter(dlg->m_pEquation, QString::fromLatin1(r.equation));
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
