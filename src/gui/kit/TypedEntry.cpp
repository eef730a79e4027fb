/*
 * Parses typed numbers in the C locale and keeps a box's rounding rule as a property on the box. A
 * refused text goes to RefuseEntryLater and leaves value untouched.
 */
#include "kit/TypedEntry.h"

#include <QLineEdit>
#include <QLocale>
#include <QVariant>
#include <cmath>

#include "kit/DataExchange.h"

namespace {
const char* const kRoundingProperty = "skmTypedRounding";
}   // namespace

bool ReadTypedNumber(QLineEdit* box, double& value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(box->text().trimmed(), &ok);
    // inf and nan parse with ok set, so finiteness needs its own test and message.
    if (!ok || !std::isfinite(v)) {
        RefuseEntryLater(box, QString::fromLatin1(ok ? kFiniteRealMessage : kParseRealMessage));
        return false;
    }
    value = v;
    return true;
}

bool ReadTypedNumber(QLineEdit* box, double& value, double min, double max, int digits)
{
    double v = 0;
    if (!ReadTypedNumber(box, v)) return false;
    // Both bounds pass: with 0 and 1, 1 is taken and 1.5 refused.
    if (v < min || v > max) {
        RefuseEntryLater(box, QString::fromStdString(RealRangeMessage(min, max, digits)));
        return false;
    }
    value = v;
    return true;
}

bool ReadTypedInt(QLineEdit* box, int& value)
{
    bool ok = false;
    const int v = QLocale::c().toInt(box->text().trimmed(), &ok);
    // Both 2.5 and a number too large for int fail here.
    if (!ok) {
        RefuseEntryLater(box, QString::fromLatin1(kParseIntMessage));
        return false;
    }
    value = v;
    return true;
}

void SetTypedRounding(QWidget* box, const QString& rule)
{
    if (box) box->setProperty(kRoundingProperty, rule);
}

QString TypedRounding(const QWidget* box)
{
    return box ? box->property(kRoundingProperty).toString() : QString();
}
