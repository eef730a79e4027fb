#include "kit/DataExchange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointF>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

#include "app/NumberText.h"
#include "kit/MessageBox.h"

void CDataExchange::KeepInForce(QWidget* control, std::function<void()> restore)
{
    for (auto& [c, r] : m_InForce)
        if (c == control) {
            r = std::move(restore);
            return;
        }
    m_InForce.emplace_back(control, std::move(restore));
}

void CDataExchange::ShowInForce(QWidget* control)
{
    for (auto it = m_InForce.begin(); it != m_InForce.end(); ++it)
        if (it->first == control) {
            const std::function<void()> restore = std::move(it->second);
            m_InForce.erase(it);
            if (restore) restore();
            return;
        }
}

bool IsComputedBox(const QWidget* control)
{
    if (!control) return false;
    if (auto* edit = qobject_cast<const QLineEdit*>(control); edit && edit->isReadOnly()) return true;
    return !control->isEnabled();
}

void CDataExchange::Fail(QWidget* control)
{
    ShowInForce(control);
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    throw CUserException();
}

bool RunDataExchange(QWidget* dialog, bool saveAndValidate, const std::function<void(CDataExchange*)>& exchange)
{
    CDataExchange dx(dialog, saveAndValidate);
    try {
        exchange(&dx);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

namespace {

std::string Text(const QLineEdit* edit, int maxChars = -1)
{
    QString t = edit->text();
    if (maxChars >= 0) t.truncate(maxChars);
    return t.toStdString();
}

// A box the program fills shows the start of its text (a long text would otherwise open scrolled to
// its end); the box being typed in keeps its cursor where it is.
void ShowText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    if (!edit->hasFocus()) edit->setCursorPosition(0);
}

void Show(QLineEdit* edit, const std::string& text)
{
    ShowText(edit, QString::fromStdString(text));
}

[[noreturn]] void Refuse(CDataExchange* pDX, QLineEdit* edit, const char* message)
{
    pDX->ShowInForce(edit);
    AfxMessageBox(QString::fromUtf8(message), MB_ICONEXCLAMATION);
    pDX->Fail(edit);
}

// Blanks, an optional sign, digits, blanks, the end.
bool ScanWholeInt(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digitsStart = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == digitsStart) return false;
    std::size_t k = j;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    if (k != text.size()) return false;
    return ScanIntPrefix(text.substr(i, j - i), value);
}

// What an exchange leaves on a box of numbers: the scan its text must pass and the range of its check.
enum ENumberBox : int { kNoNumber = 0, kWholeBox, kDoubleBox, kFloatBox, kFloatPrefixBox };
const char* const kNumberKind = "skmNumberKind";
const char* const kNumberRange = "skmNumberRange";     // QPointF(min, max), with the digits of its message
const char* const kNumberDigits = "skmNumberDigits";   // 0 for integers

void MarkNumberBox(QLineEdit* edit, ENumberBox kind)
{
    edit->setProperty(kNumberKind, int(kind));
    edit->setProperty(kNumberRange, QVariant());   // a range check that follows gives its range again
}

void MarkNumberRange(QWidget* control, double min, double max, int digits)
{
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit || edit->property(kNumberKind).toInt() == kNoNumber) return;
    edit->setProperty(kNumberRange, QPointF(min, max));
    edit->setProperty(kNumberDigits, digits);
}

// Why a box refuses a number that reads as no finite value: a float box given a finite number
// beyond a float's range says the range, as for any number outside a box's range; "nan" and "inf"
// are no number a setting can take.
std::string NotFiniteMessage(int kind, const std::string& text)
{
    if ((kind == kFloatBox || kind == kFloatPrefixBox) && ExceedsFloat(text)) {
        const double most = std::numeric_limits<float>::max();
        return RealRangeMessage(-most, most, 6);
    }
    return kFiniteRealMessage;
}

} // namespace

bool IsExchangedNumberBox(const QLineEdit* box)
{
    return box && box->property(kNumberKind).toInt() != kNoNumber;
}

bool NumberBoxRange(const QLineEdit* box, double& min, double& max, bool& whole)
{
    if (!IsExchangedNumberBox(box)) return false;
    const QVariant range = box->property(kNumberRange);
    if (!range.isValid()) return false;
    min = range.toPointF().x();
    max = range.toPointF().y();
    whole = box->property(kNumberKind).toInt() == kWholeBox;
    return true;
}

QString NumberBoxRefusal(const QLineEdit* box)
{
    const int kind = box ? box->property(kNumberKind).toInt() : kNoNumber;
    if (kind == kNoNumber) return {};
    double v = 0;
    bool read = false;
    switch (kind) {
    case kWholeBox: {
        int i = 0;
        read = ScanWholeInt(Text(box), i);
        v = i;
        break;
    }
    case kFloatPrefixBox: {
        float f = 0;
        read = ScanFloatPrefix(Text(box, 31), f);
        v = f;
        break;
    }
    default:
        read = ScanDoubleStrict(Text(box), v);
        if (read && kind == kFloatBox) v = double(static_cast<float>(v));
        break;
    }
    if (!read) return QString::fromLatin1(kind == kWholeBox ? kParseIntMessage : kParseRealMessage);
    if (!std::isfinite(v)) return QString::fromStdString(NotFiniteMessage(kind, Text(box)));
    const QVariant range = box->property(kNumberRange);
    if (!range.isValid()) return {};
    const QPointF r = range.toPointF();
    if (v >= r.x() && v <= r.y()) return {};
    const int digits = box->property(kNumberDigits).toInt();
    return QString::fromStdString(digits == 0 ? IntRangeMessage(int(r.x()), int(r.y()))
                                              : RealRangeMessage(r.x(), r.y(), digits));
}

void DDX_Check(CDataExchange* pDX, QAbstractButton* button, int& value)
{
    if (!button) return;
    if (pDX->m_bSaveAndValidate) {
        value = button->isChecked() ? 1 : 0;
    } else {
        button->setChecked(value != 0);
    }
}

void DDX_Check(CDataExchange* pDX, QAbstractButton* button, bool& value)
{
    int v = value ? 1 : 0;
    DDX_Check(pDX, button, v);
    value = v != 0;
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, QString& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) value = edit->text();
    else
        ShowText(edit, value);
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, std::string& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) value = Text(edit);
    else Show(edit, value);
}

namespace {

// Saving: scan (the first maxChars characters of) the text, refusing with message; loading: show.
template <typename T, typename Scan, typename Format>
void ExchangeNumber(CDataExchange* pDX, QLineEdit* edit, T& value, ENumberBox kind, int maxChars, Scan scan,
                    const char* message, Format format)
{
    if (!edit) return;
    MarkNumberBox(edit, kind);
    if (pDX->m_bSaveAndValidate) {
        const T old = value;
        pDX->KeepInForce(edit, [edit, &value, old, format] {
            value = old;
            Show(edit, format(old));
        });
        T v{};
        const bool read = scan(Text(edit, maxChars), v);
        // "nan" and "inf" scan as numbers but are no value a setting can take (a float field also
        // refuses what is too large for it).
        bool finite = true;
        if constexpr (std::is_floating_point_v<T>) finite = !read || std::isfinite(v);
        // A box the window fills (read-only, disabled) is no entry: it keeps its member when its
        // text is no number.
        if (IsComputedBox(edit) && !(read && finite)) return;
        if (!read) Refuse(pDX, edit, message);
        if (!finite) Refuse(pDX, edit, NotFiniteMessage(kind, Text(edit, maxChars)).c_str());
        value = v;
    } else {
        Show(edit, format(value));
        FitEditToText(edit, edit->text());   // a number is never cut
    }
}

bool ScanFloatStrict(const std::string& text, float& value)
{
    double v = 0;
    if (!ScanDoubleStrict(text, v)) return false;
    value = static_cast<float>(v);
    return true;
}

} // namespace

void FitEditToText(QLineEdit* edit, const QString& text)
{
    if (!edit) return;
    // The edit's frame and margins at a trial width, then the text's own width.
    constexpr int trial = 1000;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = QRect(0, 0, trial, std::max(edit->height(), 20));
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins margins = edit->textMargins();
    const int chrome =
        trial - contents.width() + margins.left() + margins.right() + 2 * 2 + 2;   // inner margins, cursor
    const int needed = edit->fontMetrics().horizontalAdvance(text) + chrome;
    if (edit->maximumWidth() < needed) edit->setMaximumWidth(needed);
    if (edit->minimumWidth() < needed) edit->setMinimumWidth(needed);
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, int& value)
{
    ExchangeNumber(pDX, edit, value, kWholeBox, -1, ScanWholeInt, kParseIntMessage,
                   [](int v) { return std::to_string(v); });
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, float& value)
{
    ExchangeNumber(pDX, edit, value, kFloatBox, -1, ScanFloatStrict, kParseRealMessage,
                   [](float v) { return FormatGeneral(v, 6); });
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value)
{
    ExchangeNumber(pDX, edit, value, kDoubleBox, -1, ScanDoubleStrict, kParseRealMessage,
                   [](double v) { return FormatGeneral(v, 15); });
}

void DDX_FloatDigits(CDataExchange* pDX, QLineEdit* edit, float& value, int digits)
{
    if (digits == -1) return DDX_Text(pDX, edit, value);
    ExchangeNumber(pDX, edit, value, kFloatPrefixBox, 31, ScanFloatPrefix, kParseRealMessage,
                   [digits](float v) { return FormatFixedOrShortest(v, digits, 31); });
}

void DDX_DoubleDigits(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    ExchangeNumber(pDX, edit, value, kDoubleBox, 31, ScanDoubleStrict, kParseRealMessage, [digits](double v) {
        // A value that rounds to zero at these digits shows no sign: never "-0.0000".
        // A value whose fixed text would run past what the exchange reads back shows its shortest
        // decimal, which reads back as the same value.
        std::string text = FormatFixedOrShortest(v, digits, 31);
        if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
        return text;
    });
}

void DDX_DoubleSig(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    if (digits < 1) return DDX_Text(pDX, edit, value);
    // A value whose fixed text runs past the 31 characters read back (the largest float, 39 digits)
    // shows in exponent form with as many significant digits, so that OK keeps it.
    ExchangeNumber(pDX, edit, value, kDoubleBox, 31, ScanDoubleStrict, kParseRealMessage, [digits](double v) {
        std::string text = FormatDoubleSig(v, digits);
        return text.size() <= 31 ? text : FormatCLocale("%.*g", digits, v);
    });
}

namespace {

[[noreturn]] void FailRange(CDataExchange* pDX, QWidget* control, const std::string& message)
{
    pDX->ShowInForce(control);
    AfxMessageBox(QString::fromStdString(message), MB_ICONEXCLAMATION);
    pDX->Fail(control);
}

// A range check applies to what the user typed; a box the window fills shows its own result.
bool Checked(CDataExchange* pDX, const QWidget* control)
{
    return pDX->m_bSaveAndValidate && !IsComputedBox(control);
}

} // namespace

std::string IntRangeMessage(int min, int max)
{
    return "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
}

std::string RealRangeMessage(double min, double max, int digits)
{
    return "Please enter a number between " + FormatGeneral(min, digits) + " and " + FormatGeneral(max, digits) + ".";
}

void DDV_MinMaxInt(CDataExchange* pDX, QWidget* control, int value, int min, int max)
{
    MarkNumberRange(control, min, max, 0);
    if (!Checked(pDX, control) || (value >= min && value <= max)) return;
    FailRange(pDX, control, IntRangeMessage(min, max));
}

void DDV_MinMaxFloat(CDataExchange* pDX, QWidget* control, float value, float min, float max)
{
    MarkNumberRange(control, min, max, 6);
    if (!Checked(pDX, control) || (value >= min && value <= max)) return;
    FailRange(pDX, control, RealRangeMessage(min, max, 6));
}

void DDV_MinMaxDouble(CDataExchange* pDX, QWidget* control, double value, double min, double max)
{
    MarkNumberRange(control, min, max, 15);
    if (!Checked(pDX, control) || (value >= min && value <= max)) return;
    FailRange(pDX, control, RealRangeMessage(min, max, 15));
}
