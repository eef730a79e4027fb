#pragma once
// Numbers as text for the edits and dialog exchanges: reading what the user typed and showing values
// through printf-style formats. Everything here uses the C locale's decimal point, whatever locale
// the process runs in, so a value reads back the same on every machine.
#include <cstddef>
#include <string>

// ---- Reading ----
// As scanf("%d"): leading white space, an optional sign, at least one digit; anything after the
// number is ignored. False when no number starts the text or it does not fit in an int.
bool ScanIntPrefix(const std::string& text, int& value);
// As ScanIntPrefix, but false when the number goes on as a real number: "1e308" or "2.5" typed where
// an integer goes is no integer, not the 1 or 2 it starts with ("12abc" still reads 12).
bool ScanIntUnlessReal(const std::string& text, int& value);
// As scanf("%f"): leading white space, then the longest number (decimal, exponent, hexadecimal,
// "inf", "nan"); anything after it is ignored. False when no number starts the text.
bool ScanFloatPrefix(const std::string& text, float& value);
// True when the number that starts text (as ScanFloatPrefix reads it) is finite but beyond the
// largest float: a number a float box cannot hold, rather than "inf" or "nan".
bool ExceedsFloat(const std::string& text);
// The strict test of the double exchanges: blanks and tabs, a number, blanks and tabs, the end.
// A number that reads as exactly 0 counts only when the text (after leading blanks) starts with
// "0" or "-0", so "0.0" is a number and ".0" is not.
bool ScanDoubleStrict(const std::string& text, double& value);
// True when every character is a decimal digit (an empty text passes): the edits' "digits only".
bool IsAllDigits(const std::string& text);
// The number that leading digits make, as _wtoi reads them: 0 for an empty text; values beyond
// the int range saturate instead of wrapping.
int ReadDigits(const std::string& text);

// ---- Showing ----
// True when format holds exactly one conversion for the kind given ("%d"/"%i" for integers;
// "%f", "%e", "%g", "%a" and their capitals, optionally with "l", for floats), with at most the
// flags "-+ #0", a width and a precision of at most two digits each, and otherwise only plain text
// and "%%". Only such formats are ever handed to printf with a user's value.
bool IsNumberFormat(const std::string& format, bool integer);
// The value through format in the C locale. A format that is not a number format of the kind
// gives "%d" or "%g" instead, so a bad format never reaches printf.
std::string FormatIntValue(const std::string& format, int value);
std::string FormatFloatValue(const std::string& format, double value);
// "%.*f" in the C locale.
std::string FormatFixed(double value, int decimals);
// FormatFixed, or where that text runs past maxChars the value's shortest decimal ("1e+308", a float's
// own "3.4e+38"), which reads back as the same value.
std::string FormatFixedOrShortest(double value, int decimals, std::size_t maxChars);
std::string FormatFixedOrShortest(float value, int decimals, std::size_t maxChars);
// The value rounded to digits significant digits in fixed notation, trailing zeros and a trailing
// point removed: 1234.5678 with 3 digits gives "1230", 0.000123456 with 2 gives "0.00012".
std::string FormatDoubleSig(double value, int digits);
// The class library's float and double text: "%.*g" with 6 (float) or 15 (double) significant digits.
std::string FormatGeneral(double value, int significant);

// The double nearest to the shortest decimal that reads back as value: a float kept in a double (an
// axis limit taken from the samples) then shows, at a double's 15 digits, as the number the float
// stands for (0.1f gives 0.1, not 0.100000001490116). Infinities and NaN pass unchanged.
double FloatAsDecimal(float value);

// printf into a string in the C locale (texts written to files and the clipboard).
std::string FormatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, the calling thread formats and reads numbers in the C locale (for loops that write
// many numbers with snprintf).
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    void* m_pOld;
};
