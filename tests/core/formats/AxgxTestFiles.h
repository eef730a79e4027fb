#pragma once
// Small AxoGraph X files built byte by byte for the reader's tests: big-endian numbers, UTF-16
// big-endian texts, a time-base column, data columns, notes and trace headers (164 bytes with their
// version in version 6, 156 bytes without one before).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace axgxtest {

struct Column {
    int type = 6;
    std::u16string title;
    std::vector<double> values;
    double scale = 1.0, offset = 0.0;   // type 10
    std::optional<std::int32_t> points = std::nullopt;  // the count written, when not values.size()
};

struct Layout {
    int version = 6;
    std::vector<Column> columns;
    double start = 0.0, increment = 0.0001;
    std::u16string comment = u"notes";
    std::vector<int> ids;                // one trace identifier per data column
    int headerVersion = 2;               // version 6 only
    int headerCount = -1;                // -1: ids.size()
    int yShift = 0;                      // added to every Y column reference
};

class BeBytes {
public:
    void Int(std::int32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(std::uint8_t(std::uint32_t(v) >> s));
    }
    void Real(double d)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int s = 56; s >= 0; s -= 8)
            b.push_back(std::uint8_t(u >> s));
    }
    void Short(std::int16_t v)
    {
        b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
        b.push_back(std::uint8_t(v));
    }
    void Float(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        Int(std::int32_t(u));
    }
    void Text(const std::u16string& s)
    {
        Int(std::int32_t(s.size() * 2));
        for (const char16_t c : s) {
            b.push_back(std::uint8_t(c >> 8));
            b.push_back(std::uint8_t(c));
        }
    }
    std::vector<std::uint8_t> b;
};

inline std::vector<std::uint8_t> Build(const Layout& l)
{
    BeBytes o;
    o.b = {'a', 'x', 'g', 'x'};
    o.Int(l.version);
    o.Int(std::int32_t(l.columns.size() + 1));
    const int points = l.columns.empty() ? 0 : int(l.columns[0].values.size());
    o.Int(points);
    o.Int(9);
    o.Text(u"Time (s)");
    o.Real(l.start);
    o.Real(l.increment);
    for (const auto& c : l.columns) {
        o.Int(c.points.value_or(std::int32_t(c.values.size())));
        o.Int(c.type);
        o.Text(c.title);
        if (c.type == 10) {
            o.Real(c.scale);
            o.Real(c.offset);
        }
        for (const double v : c.values) {
            switch (c.type) {
            case 4: case 10: o.Short(std::int16_t(v)); break;
            case 5: o.Int(std::int32_t(v)); break;
            case 6: o.Float(float(v)); break;
            case 7: o.Real(v); break;
            default: break;
            }
        }
    }
    o.Text(u"");
    o.Text(l.comment);
    o.Int(l.headerCount >= 0 ? l.headerCount : std::int32_t(l.ids.size()));
    for (std::size_t i = 0; i < l.ids.size(); ++i) {
        const std::size_t at = o.b.size();
        if (l.version < 6) {
            // Versions 3 to 5: no header version; X, Y, error-bar column, identifier, display settings.
            o.Int(0);
            o.Int(std::int32_t(i + 1) + l.yShift);
            o.Int(-1);
            o.Int(l.ids[i]);
            o.b.resize(at + 156, 0);
            continue;
        }
        o.Int(l.headerVersion);
        o.Int(0);
        o.Int(std::int32_t(i + 1) + l.yShift);
        o.Int(-1);
        o.Int(0);
        o.Int(l.ids[i]);
        o.b.resize(at + 164, 0);
    }
    return o.b;
}

inline std::vector<double> Series(int n, double first, double step)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = first + i * step;
    return v;
}

}  // namespace axgxtest
