// The preview of the single-trace transforms on a real recording whose traces are small values in
// volts: the limit boxes of the preview chart's axes write each limit as the short decimal of the
// float it stands for, never with a float's noise digits, through Transform > Local Energy > Preview
// and Transform > Derivative (slope) > Preview; and the transformed sweep of small values fills its
// band rather than lying flat in a range padded around it.
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "graphs/ChartWnd.h"
#include "kit/DoubleEdit.h"
#include "support/RecordingShellFixture.h"
#include "transforms/TransformPreview.h"
#include "transforms/TransformTraceDlg.h"
#include "view/VertAxis.h"

namespace {

// The significant digits of a decimal number's text (its mantissa without sign, point, leading and
// trailing zeros).
std::string Significant(const QString& text)
{
    QString m = text.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    m.remove(QRegularExpression(QStringLiteral("[-+.]")));
    while (m.startsWith(QLatin1Char('0'))) m.remove(0, 1);
    while (m.endsWith(QLatin1Char('0'))) m.chop(1);
    return m.toStdString();
}

// Why a limit box's text is not the short decimal of a float: it has more significant digits than
// the shortest decimal that reads back as the same float ("0.00166661408729851" for 0.0016666141f),
// or a run of zeros or nines after its leading digits shows a float sum's noise ("0.10000003");
// empty when it is clean.
std::string Noise(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) return "no number";
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, float(v)).ptr;
    const std::string digits = Significant(text),
                      floatDigits = Significant(QString::fromLatin1(shortest, int(end - shortest)));
    if (digits.size() > floatDigits.size()) return "more digits than its float's " + std::string(shortest, end);
    if (digits.size() >= 8 &&
        QRegularExpression(QStringLiteral("^\\d+(0000|9999)")).match(QString::fromStdString(digits)).hasMatch())
        return "a float sum's noise digits";
    return {};
}

}   // namespace

class PreviewAxisTextTest : public RecordingShellTest {};

TEST_F(PreviewAxisTextTest, LimitBoxesShowShortDecimals)
{
    ASSERT_NE(Open("smr/tremor_kinetic.smr"), nullptr);
    for (const char* command : {"Local Energy", "Derivative (slope)"}) {
        SCOPED_TRACE(command);
        QAction* item = Item({QStringLiteral("Transform"), QString::fromLatin1(command)});
        ASSERT_NE(item, nullptr);
        std::vector<std::pair<std::string, QString>> boxes;
        double top = 0, bottom = 0, high = 0, low = 0;   // the transformed band's limits and sweep
        OnNextModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<CTransformTraceDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_pPreviewButton->click();
            QApplication::processEvents();
            CTransformPreview* preview = dlg->GetPreview();
            ASSERT_NE(preview, nullptr);
            for (int axis = 0; axis < 2; ++axis) {
                CVertAxis* a = preview->Chart()->AxisWindow(axis);
                ASSERT_NE(a, nullptr);
                const std::string band = preview->Chart()->GetSweepLabel(axis).toStdString();
                boxes.emplace_back(band + " max", a->MaxEdit()->text());
                boxes.emplace_back(band + " min", a->MinEdit()->text());
            }
            const std::vector<float> trn = preview->Chart()->GetSweepData(1);
            ASSERT_FALSE(trn.empty());
            const auto [lo, hi] = std::minmax_element(trn.begin(), trn.end());
            low = *lo;
            high = *hi;
            top = preview->Chart()->GetAxisMax(1);
            bottom = preview->Chart()->GetAxisMin(1);
            preview->close();
            static_cast<QDialog*>(w)->reject();
        });
        item->trigger();
        Pump();
        ASSERT_EQ(boxes.size(), 4u);
        for (const auto& [name, text] : boxes)
            EXPECT_EQ(Noise(text), "") << name << " reads \"" << text.toStdString() << "\"";
        // The transformed sweep, autoscaled, fills its band: a sweep of small values is no flat line
        // padded to a range of its own.
        EXPECT_GE(top, high - 1e-6 * std::fabs(high)) << "Trnsf band " << bottom << " .. " << top;
        EXPECT_LE(bottom, low + 1e-6 * std::fabs(low)) << "Trnsf band " << bottom << " .. " << top;
        EXPECT_GE(high - low, (top - bottom) / 10)
            << "sweep " << low << " .. " << high << " in a band of " << bottom << " .. " << top;
    }
}
