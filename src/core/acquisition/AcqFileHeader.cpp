#include "acquisition/AcqFileHeader.h"

#include <cmath>

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"

const char* cAcqFileHeader::ManufacturerOf(std::uint32_t kind)
{
    return kind >= 1 && kind <= 3 ? "DataTranslation" : "Unknown manufacturer";
}

int cAcqFileHeader::BytesPerSample(std::int32_t encoding, std::int32_t bits)
{
    return encoding == 2 || bits > 16 ? 4 : 2;
}

bool cAcqFileHeader::SameSetup(const cAcqFileHeader& o, std::string* why) const
{
    auto differs = [why](const char* what) {
        if (why) *why = what;
        return false;
    };
    if (m_nInterface != o.m_nInterface) return differs("the recording interface");
    if (m_nChannels != o.m_nChannels) return differs("the number of channels");
    if (m_dInterval != o.m_dInterval) return differs("the sample interval");
    if (m_fADCMax != o.m_fADCMax || m_fADCMin != o.m_fADCMin) return differs("the input range");
    if (m_nEncoding != o.m_nEncoding || m_nBits != o.m_nBits) return differs("the converter's coding or resolution");
    if (m_dGains != o.m_dGains) return differs("the channel gains");
    return true;
}

void cAcqFileHeader::Write(CFile& file)
{
    {
        CArchive ar(file, CArchive::store, 4096);
        ar << m_wFileVersion << m_wRecVersion << m_nInterface;
        ar.WriteString(m_strManufacturer);
        ar.WriteString(m_strDevice);
        ar << m_Time << m_fADCMax << m_fADCMin << m_nEncoding << m_nBits << m_nChannels << m_dInterval;
        for (int c = 0; c < m_nChannels; ++c) ar << (std::size_t(c) < m_dGains.size() ? m_dGains[std::size_t(c)] : 1.0);
        ar.WriteString("before byte count");
        ar.Close();
    }
    m_nCountPos = file.GetPosition();
    file.Write(&m_nCount, sizeof m_nCount);
    m_nDataStart = m_nCountPos + sizeof m_nCount;
}

void cAcqFileHeader::ReadBoardHeader(CArchive& ar)
{
    m_strManufacturer = ar.ReadString();
    m_strDevice = ar.ReadString();
    m_Time = ar.Get<std::int64_t>();
    m_fADCMax = ar.Get<float>();
    m_fADCMin = ar.Get<float>();
    m_nEncoding = ar.Get<std::int32_t>();
    m_nBits = ar.Get<std::int32_t>();
    m_nChannels = ar.Get<std::int32_t>();
    m_dInterval = ar.Get<double>();
    // The channel count sizes the gains: refuse it before reading them.
    if (m_nChannels < 1 || m_nChannels > kAcqChanSlots)
        throw CArchiveException(CArchiveException::badCount,
                                StrFormat("The recording file \"%s\" gives %d channels; 1 to %d can be read.",
                                          ar.GetFile().GetFilePath().c_str(), m_nChannels, kAcqChanSlots));
    m_dGains.assign(std::size_t(m_nChannels), 1.0);
    for (double& g : m_dGains) g = ar.Get<double>();
    (void)ar.ReadString();   // "before byte count"
    m_nCountPos = ar.GetPosition();
    m_nCount = ar.Get<std::uint32_t>();
    ar.Flush();
    m_nDataStart = ar.GetPosition();
}

std::string cAcqFileHeader::Check() const
{
    if (!(m_dInterval > 0.0) || !std::isfinite(m_dInterval))
        return StrFormat("its sample interval is %g ms", m_dInterval);
    if (m_nEncoding == 2) return {};
    if (m_nBits < 1 || m_nBits > 32) return StrFormat("its converter has %d bits", m_nBits);
    if (m_nInterface == eIfDTGeneral) {
        if (!std::isfinite(m_fADCMax) || !std::isfinite(m_fADCMin) || !(m_fADCMax > m_fADCMin))
            return StrFormat("its input range is %g to %g", double(m_fADCMin), double(m_fADCMax));
        for (std::size_t c = 0; c < m_dGains.size(); ++c)
            if (!(m_dGains[c] != 0.0) || !std::isfinite(m_dGains[c]))
                return StrFormat("channel %d has a gain of %g", int(c) + 1, m_dGains[c]);
    }
    return {};
}
