#include "app/ColourRamp.h"

#include <algorithm>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

void InterpolateChannel(std::array<std::uint8_t, CColourRamp::kEntries>& ch, const std::vector<int>& nodes)
{
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const int a = nodes[i];
        const int b = nodes[i + 1];
        const float s = float(int(ch[b]) - int(ch[a])) / float(b - a);
        const float offset = float(ch[a]) - float(int(float(a) * s));
        for (int k = a; k < b; ++k) {
            const int v = int(float(k) * s + offset);
            ch[k] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

} // namespace

void CColourRamp::Interpolate()
{
    std::vector<int> nodes;
    for (int i = 0; i < kEntries; ++i)
        if (m_Nodes[i]) nodes.push_back(i);
    InterpolateChannel(m_Red, nodes);
    InterpolateChannel(m_Green, nodes);
    InterpolateChannel(m_Blue, nodes);
}

void CColourRamp::SavePalFile(const std::string& path) const
{
    std::array<std::uint8_t, kFileSize> bytes{};
    for (int i = 0; i < kEntries; ++i) {
        bytes[4 * i] = m_Red[i];
        bytes[4 * i + 1] = m_Green[i];
        bytes[4 * i + 2] = m_Blue[i];
        bytes[4 * i + 3] = m_Nodes[i] ? 1 : 0;
    }
    CAtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Close();
    file.Commit();
}

CColourRamp::LoadResult CColourRamp::LoadPalFile(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return openFailed;
    for (int i = 0; i < kEntries; ++i) {
        std::uint8_t rec[4];
        std::size_t got = 0;
        try {
            got = file.Read(rec, sizeof rec);
        } catch (const CFileException&) {
            return readError;
        }
        if (got < sizeof rec) break;   // the file ends here: later entries keep their colours
        m_Red[i] = rec[0];
        m_Green[i] = rec[1];
        m_Blue[i] = rec[2];
        m_Nodes[i] = rec[3] ? 1 : 0;
    }
    return loaded;
}
