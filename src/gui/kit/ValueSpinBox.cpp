#include "kit/ValueSpinBox.h"

#include <QRegularExpression>
#include <cfloat>
#include <charconv>
#include <cmath>

CValueSpinBox::CValueSpinBox(QWidget* parent, bool singlePrecision) : QDoubleSpinBox(parent), m_bSingle(singlePrecision)
{
    // The spin box rounds every value it holds to its decimals: with the most it allows, rounding
    // gives back the value itself.
    setDecimals(DBL_MAX_10_EXP + DBL_DIG);
}

QString CValueSpinBox::textFromValue(double value) const
{
    char buf[64];
    const std::to_chars_result r =
        m_bSingle ? std::to_chars(buf, buf + sizeof buf, float(value)) : std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

double CValueSpinBox::valueFromText(const QString& text) const
{
    return QLocale::c().toDouble(text.trimmed());
}

QValidator::State CValueSpinBox::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    // A number being typed: a sign, digits, a point, an exponent not yet finished.
    static const QRegularExpression partial(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?$"));
    return partial.match(t).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}
