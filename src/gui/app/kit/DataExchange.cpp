#include "app/kit/DataExchange.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "app/NumberText.h"
#include "app/kit/MessageBox.h"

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

void Show(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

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
    else edit->setText(value);
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, std::string& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) value = Text(edit);
    else Show(edit, value);
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, int& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        int v = 0;
        if (!ScanWholeInt(Text(edit), v)) Refuse(pDX, edit, kParseIntMessage);
        value = v;
    } else {
        Show(edit, std::to_string(value));
    }
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, float& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ScanDoubleStrict(Text(edit), v)) Refuse(pDX, edit, kParseRealMessage);
        value = static_cast<float>(v);
    } else {
        Show(edit, FormatGeneral(value, 6));
    }
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ScanDoubleStrict(Text(edit), v)) Refuse(pDX, edit, kParseRealMessage);
        value = v;
    } else {
        Show(edit, FormatGeneral(value, 15));
    }
}

void DDX_FloatDigits(CDataExchange* pDX, QLineEdit* edit, float& value, int digits)
{
    if (digits == -1) return DDX_Text(pDX, edit, value);
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        float v = 0;
        if (!ScanFloatPrefix(Text(edit, 31), v)) Refuse(pDX, edit, kParseRealMessage);
        value = v;
    } else {
        Show(edit, FormatFixed(value, digits));
    }
}

void DDX_DoubleDigits(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ScanDoubleStrict(Text(edit, 31), v)) Refuse(pDX, edit, kParseRealMessage);
        value = v;
    } else {
        Show(edit, FormatFixed(value, digits));
    }
}

void DDX_DoubleSig(CDataExchange* pDX, QLineEdit* edit, double& value, int digits)
{
    if (digits < 1) return DDX_Text(pDX, edit, value);
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ScanDoubleStrict(Text(edit, 31), v)) Refuse(pDX, edit, kParseRealMessage);
        value = v;
    } else {
        Show(edit, FormatDoubleSig(value, digits));
    }
}
