#pragma once
// CAscLineParser: splits the lines of a numeric text table into numbers and labels under the user's
// decimal separator, as the text reader reads them.
//
//   decimal separator | between numbers       | between labels
//   "."               | comma, tab, space     | comma, tab
//   anything else     | semicolon, tab, space | semicolon, tab
//
// Runs of separators count as one and separators at either end of a line are ignored, so empty cells
// vanish. A token converts as the longest number at its start (decimal or exponent notation); a
// token that does not start with a number converts to 0. Under a separator other than ".", a token
// holding '.' asks once per open whether to read '.' as the decimal point instead; No makes that
// line yield no values at all.
#include <string>
#include <string_view>
#include <vector>

class CAscLineParser {
public:
    // decimalSeparator: the user's separator (DecimalSeparator); only whether it is exactly "."
    // decides the separator sets.
    explicit CAscLineParser(std::string decimalSeparator);

    bool UsesPointSeparator() const { return m_Point; }
    // Set once the user agreed to read '.' as the decimal point during this open.
    bool ReadsPointDecimals() const { return m_PointDecimal; }

    // The values of a data line, as 32-bit floats; may ask the question above (through Host()).
    std::vector<float> ParseNumbers(std::string_view line);
    // The cells of a label row (spaces belong to the labels).
    std::vector<std::string> TokenizeLabels(std::string_view line) const;

    // A line counts as a header line when it holds anything but digits, '.', '-', white space, ','
    // and ';' (so an exponent letter makes a line a header line).
    static bool IsNonDataLine(std::string_view line);
    // Tokens of line split at any character of separators; empty tokens dropped.
    static std::vector<std::string> Tokenize(std::string_view line, std::string_view separators);
    // The number at the start of token with decimal as its decimal separator; 0 when none.
    static double ParseNumber(std::string_view token, std::string_view decimal);

    static constexpr const char* kPointQuestion =
        "This file seems to use '.' as the decimal separator (the locale uses ','). Continue, using '.' as separator?";

private:
    std::string m_Decimal;
    bool m_Point = true;
    bool m_PointDecimal = false;
};
