#pragma once
// Dialog data exchange: moving values between a dialog's members and its controls. A dialog's
// DoDataExchange calls the DDX_ functions below; UpdateData(true) runs it saving (controls to
// members, validating), UpdateData(false) loading (members to controls). Numbers are read and
// written with the C locale's decimal point.
//
// One rule for a refused value, in every window: a box whose text is refused (not a number, out of
// its range, or refused by the dialog's own check) shows the value in force again (its member keeps
// the value it had before the exchange), says why, and gets the focus with that text selected; the
// exchange fails. So a box never goes on holding a text the window did not take, and a later reading
// of the boxes (an action, OK, another document becoming active) does not refuse it again.
// A box the user cannot type in (read-only or disabled) shows what the window computed: a saving
// exchange takes its text when it reads as a number and never refuses it.
// Each exchange of a number box also leaves on it what it takes (the kind of number and the range its
// check gives), so that the box refuses other text as soon as it is left (kit/WindowConventions.h),
// before the window next reads it.
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QWidget;

// Ends a failed exchange; caught by RunDataExchange.
class CUserException : public std::runtime_error {
public:
    CUserException() : std::runtime_error("dialog data exchange failed") {}
};

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The input in control was refused (its message already shown): the control shows the value in
    // force again, gets the focus with its text selected, and the exchange ends.
    [[noreturn]] void Fail(QWidget* control);

    // Saving: how control shows its value in force again should its entry be refused (the exchange
    // functions record it as they read a box; a dialog's own exchange of a box may too).
    void KeepInForce(QWidget* control, std::function<void()> restore);
    // Shows the value in force of control again (once); nothing when none was recorded.
    void ShowInForce(QWidget* control);

    bool m_bSaveAndValidate;
    QWidget* m_pDlgWnd;

private:
    std::vector<std::pair<QWidget*, std::function<void()>>> m_InForce;
};

// Why box refuses its text as the box of numbers an exchange last filled (the data exchange's own
// message), or empty when it takes it or is no such box.
QString NumberBoxRefusal(const QLineEdit* box);
// True when box is a box of numbers an exchange filled.
bool IsExchangedNumberBox(const QLineEdit* box);
// The range its exchange's check gives such a box, and whether it takes whole numbers only; false
// when its exchange checks no range.
bool NumberBoxRange(const QLineEdit* box, double& min, double& max, bool& whole);

// True when the user cannot type into control (a read-only or disabled box): what it shows is the
// window's, not an entry to check.
bool IsComputedBox(const QWidget* control);

// Runs exchange; false when a control refused its input.
bool RunDataExchange(QWidget* dialog, bool saveAndValidate, const std::function<void(CDataExchange*)>& exchange);

// The class library's parse messages.
inline constexpr const char* kParseIntMessage = "Please enter an integer.";
inline constexpr const char* kParseRealMessage = "Please enter a number.";
inline constexpr const char* kFiniteRealMessage = "Please enter a finite number (not NaN or infinity).";

// Check boxes: 0 or 1 (a third state reads as 2).
void DDX_Check(CDataExchange* pDX, QAbstractButton* button, int& value);
void DDX_Check(CDataExchange* pDX, QAbstractButton* button, bool& value);
// Widens edit where needed (never narrows it) so that text shows whole, its frame and margins
// included: the number exchanges below fit every edit to the number they put in it.
void FitEditToText(QLineEdit* edit, const QString& text);
// Edits. Integers must be a whole number ("%d"); floats and doubles pass the strict number test and
// are shown with 6 or 15 significant digits.
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, QString& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, std::string& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, int& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, float& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value);

// A float shown with digits decimals ("%.*f"); saving accepts any text that starts with a number
// ("%f"). digits -1: DDX_Text.
void DDX_FloatDigits(CDataExchange* pDX, QLineEdit* edit, float& value, int digits);
// A double shown with digits decimals; saving uses the strict number test.
void DDX_DoubleDigits(CDataExchange* pDX, QLineEdit* edit, double& value, int digits);
// A double shown with digits significant digits (FormatDoubleSig); digits below 1: DDX_Text.
void DDX_DoubleSig(CDataExchange* pDX, QLineEdit* edit, double& value, int digits);

// Range checks after an edit's exchange (saving only): a value outside [min, max] shows the class
// library's range message ("Please enter an integer between 1 and 16.", "Please enter a number
// between 1e-08 and 1e+10.", bounds of floats with 6 and of doubles with 15 significant digits) and
// fails the exchange on control.
void DDV_MinMaxInt(CDataExchange* pDX, QWidget* control, int value, int min, int max);
// The range messages themselves, for boxes checked outside an exchange.
std::string IntRangeMessage(int min, int max);
std::string RealRangeMessage(double min, double max, int digits);
void DDV_MinMaxFloat(CDataExchange* pDX, QWidget* control, float value, float min, float max);
void DDV_MinMaxDouble(CDataExchange* pDX, QWidget* control, double value, double min, double max);
