#include "kit/DataExchange.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "app/NumberText.h"
#include "kit/MessageBox.h"

void CDataExchange::Fail(QWidget* control)
{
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

std::string Text(QLineEdit* edit, int maxChars = -1)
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

} // namespace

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
void ExchangeNumber(CDataExchange* pDX, QLineEdit* edit, T& value, int maxChars, Scan scan, const char* message, Format format)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        T v{};
        if (!scan(Text(edit, maxChars), v)) Refuse(pDX, edit, message);
        // "nan" and "inf" scan as numbers but are no value a setting can take (a float field also
        // refuses what is too large for it).
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(v)) Refuse(pDX, edit, kFiniteRealMessage);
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
    ExchangeNumber(pDX, edit, value, -1, ScanWholeInt, kParseIntMessage, [](int v) { return std::to_string(v); });
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, float& value)
{
    ExchangeNumber(pDX, edit, value, -1, ScanFloatStrict, kParseRealMessage, [](float v) { return FormatGeneral(v, 6); });
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value)
{
    ExchangeNumber(pDX, edit, value, -1, ScanDoubleStrict, kParseRealMessage, [](double v) { return FormatGeneral(v, 15); });
}

void DDX_FloatDigits(CDataExchange* pDX, QLineEdit* edit, float& value, int digits)
{
    if (digits == -1) return DDX_Text(pDX, edit, value);
    ExchangeNumber(pDX, edit, value, 31, ScanFloatPrefix, kParseRealMessage, [digits](float v) { return FormatFixed(v, digits); });
}

void DDX_DoubleDigits(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    ExchangeNumber(pDX, edit, value, 31, ScanDoubleStrict, kParseRealMessage, [digits](double v) { return FormatFixed(v, digits); });
}

void DDX_DoubleSig(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    if (digits < 1) return DDX_Text(pDX, edit, value);
    ExchangeNumber(pDX, edit, value, 31, ScanDoubleStrict, kParseRealMessage, [digits](double v) { return FormatDoubleSig(v, digits); });
}

namespace {

[[noreturn]] void FailRange(CDataExchange* pDX, QWidget* control, const std::string& message)
{
    AfxMessageBox(QString::fromStdString(message), MB_ICONEXCLAMATION);
    pDX->Fail(control);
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
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max)) return;
    FailRange(pDX, control, IntRangeMessage(min, max));
}

void DDV_MinMaxFloat(CDataExchange* pDX, QWidget* control, float value, float min, float max)
{
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max)) return;
    FailRange(pDX, control, RealRangeMessage(min, max, 6));
}

void DDV_MinMaxDouble(CDataExchange* pDX, QWidget* control, double value, double min, double max)
{
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max)) return;
    FailRange(pDX, control, RealRangeMessage(min, max, 15));
}
