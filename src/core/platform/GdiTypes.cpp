#include "platform/GdiTypes.h"

#include <algorithm>

#include "platform/Archive.h"   // the UTF-8 and UTF-16 conversions

std::string LOGFONTW::FaceName() const
{
    const auto end = std::find(lfFaceName.begin(), lfFaceName.end(), u'\0');
    return skm::Utf16ToUtf8(std::u16string(lfFaceName.begin(), end));
}

void LOGFONTW::SetFaceName(const std::string& utf8)
{
    std::u16string u = skm::Utf8ToUtf16(utf8);
    std::size_t n = std::min<std::size_t>(u.size(), lfFaceName.size() - 1);
    if (n > 0 && n < u.size() && u[n - 1] >= 0xD800 && u[n - 1] <= 0xDBFF)
        --n;   // do not split a surrogate pair
    lfFaceName.fill(u'\0');
    std::copy_n(u.begin(), n, lfFaceName.begin());
}
