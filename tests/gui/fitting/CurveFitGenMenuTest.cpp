// Analyse (external data) > Curve fit: pasted points fitted with a typed equation, a refused equation,
// and a fit that fails without changing the parameters.
#include <QApplication>
#include <QClipboard>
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
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

class CurveFitGenMenuTest : public ShellTest {};

TEST_F(CurveFitGenMenuTest, PastedPointsFittedByATypedEquation)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Curve fit"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());   // no document needed
    item->trigger();
    QApplication::processEvents();
    QPointer<CCurveFitGen> dlg = qobject_cast<CCurveFitGen*>(m_Shell.Commands().Host().OwnedWindow(kCurveFitGen));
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

TEST_F(CurveFitGenMenuTest, AConstantEquationTypedAndLeftIsRefusedAloud)
{
    // "5" typed over the equation and left with Tab, then with Return: the message says why, and the
    // box and the fit keep the equation in force.
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Curve fit"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    QPointer<CCurveFitGen> dlg = qobject_cast<CCurveFitGen*>(m_Shell.Commands().Host().OwnedWindow(kCurveFitGen));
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
