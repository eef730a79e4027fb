#include "formats/AscLineParser.h"

#include <charconv>
#include <cmath>

#include "formats/ForeignText.h"
#include "platform/Host.h"

CAscLineParser::CAscLineParser(std::string decimalSeparator)
    : m_Decimal(std::move(decimalSeparator)), m_Point(m_Decimal == ".")
{
    if (m_Decimal.empty()) m_Decimal = ",";   // no separator known: the other sets, ',' as the point
}

std::vector<std::string> CAscLineParser::Tokenize(std::string_view line, std::string_view separators)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(separators, i);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(separators, start), line.size());
        tokens.emplace_back(line.substr(start, end - start));
        i = end;
    }
    return tokens;
}

bool CAscLineParser::IsNonDataLine(std::string_view line)
{
    for (char c : line) {
        const bool data = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ',' || c == ';' || c == ' ' ||
                          c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
        if (!data) return true;
    }
    return false;
}

double CAscLineParser::ParseNumber(std::string_view token, std::string_view decimal)
{
    // The token with its decimal separator as '.', and any other '.' as a character that ends a number.
    std::string text;
    text.reserve(token.size());
    for (std::size_t i = 0; i < token.size();) {
        if (!decimal.empty() && token.substr(i, decimal.size()) == decimal) {
            text += '.';
            i += decimal.size();
        } else {
            text += token[i] == '.' ? '#' : token[i];
            ++i;
        }
    }
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    }
    const char* first = text.data() + i;
    double v = 0.0;
    const auto r = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        // As the runtime's conversion: +-HUGE_VAL for large values, 0 for tiny ones.
        const std::string_view number(first, std::size_t(r.ptr - first));
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        v = tiny ? 0.0 : (number.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    return v;
}

std::vector<float> CAscLineParser::ParseNumbers(std::string_view line)
{
    // The tokens are read in place (a line may be tens of megabytes): only the values are kept.
    std::vector<float> values;
    const std::string_view separators = m_Point ? ",\t " : ";\t ";
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = line.find_first_not_of(separators, i);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(separators, start), line.size());
        const std::string_view token = line.substr(start, end - start);
        i = end;
        if (!m_Point && !m_PointDecimal && token.find('.') != std::string_view::npos) {
            if (Host().MessageBox(kPointQuestion, MB_YESNO) != IDYES) return {};
            m_PointDecimal = true;
        }
        values.push_back(float(ParseNumber(token, m_Point || m_PointDecimal ? std::string_view(".") : m_Decimal)));
    }
    return values;
}

std::vector<std::string> CAscLineParser::TokenizeLabels(std::string_view line) const
{
    std::vector<std::string> labels = Tokenize(line, m_Point ? ",\t" : ";\t");
    for (std::string& s : labels) s = ForeignTextToUtf8(s);
    return labels;
}
