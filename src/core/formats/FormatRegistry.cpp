#include "formats/FormatRegistry.h"

#include <algorithm>
#include <cstring>

#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "formats/AscDoc.h"
#include "formats/AxographDoc.h"
#include "formats/AxonDoc.h"
#include "formats/BinaryDoc.h"
#include "formats/CEDDoc.h"
#include "formats/DataQDoc.h"
#include "formats/DtxDoc.h"
#include "formats/ECRDoc.h"
#include "formats/EDFDoc.h"
#include "formats/MultiChanDoc.h"
#include "formats/PicoMatDoc.h"
#include "formats/ReaderDoc.h"
#include "formats/SKMDoc.h"
#include "formats/ScopeDoc.h"
#include "formats/Spike2Doc.h"
#include "formats/WavDoc.h"
#include "formats/WintronDoc.h"
#include "platform/Host.h"

namespace {

// A reader row: its class, file-type code and factory; its extensions come from FileTypes().
template <class TDoc>
CFormatReader Reader(const char* docClass, int fileType)
{
    CFormatReader r{docClass, {}, fileType, [] { return std::unique_ptr<CDataDoc>(new TDoc); }};
    for (const SFileType& t : FileTypes())
        if (std::strcmp(t.m_DocClass, docClass) == 0) r.m_Types.push_back({t.m_Extension, t.m_FilterName});
    return r;
}

} // namespace

namespace {

std::vector<CFormatReader>& Readers()
{
    // One row per document class that reads a data file.
    static std::vector<CFormatReader> readers = {
        Reader<CMultiChanDoc>("CMultiChanDoc", kFileTypeMultiChan),
        Reader<CAxonDoc>("CAxonDoc", kFileTypeAxon),
        Reader<CCEDDoc>("CCEDDoc", kFileTypeCED),
        Reader<CSpike2Doc>("CSpike2Doc", kFileTypeSpike2),
        Reader<CECRDoc>("CECRDoc", kFileTypeECR),
        Reader<CScopeDoc>("CScopeDoc", kFileTypeScope),
        Reader<CAscDoc>("CAscDoc", kFileTypeAsc),
        Reader<CBinaryDoc>("CBinaryDoc", kFileTypeBinary),
        Reader<CWintronDoc>("CWintronDoc", kFileTypeWintron),
        Reader<CWavDoc>("CWavDoc", kFileTypeWav),
        Reader<CEDFDoc>("CEDFDoc", kFileTypeEDF),
        Reader<CDataQDoc>("CDataQDoc", kFileTypeDataQ),
        Reader<CPicoMatDoc>("CPicoMatDoc", kFileTypePicoMat),
        Reader<CAxographDoc>("CAxographDoc", kFileTypeAxograph),
        Reader<CFloatDoc>("CFloatDoc", kFileTypeFloat),
        Reader<CDtxDoc>("CDtxDoc", kFileTypeDtx),
        Reader<CSKMDoc>("CSKMDoc", kFileTypeSKM),
    };
    return readers;
}

}   // namespace

const std::vector<CFormatReader>& FormatReaders()
{
    return Readers();
}

void AddFormatReader(const char* docClass, int fileType, std::function<std::unique_ptr<CDataDoc>()> create)
{
    if (FindFormatReaderByClass(docClass)) return;
    CFormatReader r{docClass, {}, fileType, std::move(create)};
    for (const SFileType& t : FileTypes())
        if (std::strcmp(t.m_DocClass, docClass) == 0) r.m_Types.push_back({t.m_Extension, t.m_FilterName});
    Readers().push_back(std::move(r));
}

bool CFormatReader::Matches(const std::string& path) const
{
    return std::any_of(m_Types.begin(), m_Types.end(),
                       [&](const cType& t) { return CReaderDoc::HasExtension(path, t.m_Extension); });
}

const CFormatReader* FindFormatReader(const std::string& path)
{
    // The longest matching extension wins (".skmr-dat" before a shorter one ending the same way).
    const CFormatReader* best = nullptr;
    std::size_t bestLen = 0;
    for (const CFormatReader& r : FormatReaders())
        for (const CFormatReader::cType& t : r.m_Types) {
            const std::size_t len = std::char_traits<char>::length(t.m_Extension);
            if (len > bestLen && CReaderDoc::HasExtension(path, t.m_Extension)) {
                best = &r;
                bestLen = len;
            }
        }
    return best;
}

const CFormatReader* FindFormatReaderByClass(const std::string& docClass)
{
    for (const CFormatReader& r : FormatReaders())
        if (docClass == r.m_DocClass) return &r;
    return nullptr;
}

std::unique_ptr<CDataDoc> CreateDocumentForPath(const std::string& path)
{
    const CFormatReader* r = FindFormatReader(path);
    if (!r) {
        Host().MessageBox("Unrecognised file type: abandoning", MB_ICONEXCLAMATION);
        return nullptr;
    }
    return r->m_Create();
}

std::unique_ptr<CDataDoc> OpenDataDocument(const std::string& path)
{
    std::unique_ptr<CDataDoc> doc = CreateDocumentForPath(path);
    if (!doc) return nullptr;
    try {
        if (!doc->OnOpenDocument(path) || doc->IsOpenAborted()) return nullptr;
    } catch (const std::exception& e) {
        // A damaged file (or side-car header) met in the middle of the open: say why, hand out nothing.
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return nullptr;
    }
    if (doc->GetPathName().empty()) doc->SetPathName(path);
    return doc;
}

std::unique_ptr<CDataDoc> OpenDataDocumentQuietly(const std::string& path)
{
    CQuietOpenFlags quiet;
    return OpenDataDocument(path);
}

// The flags are written only when they change, so that the workers of a batch, which run while the
// batch holds them set, only read them.
CQuietOpenFlags::CQuietOpenFlags(bool gapsToo) : m_QuietOpen(QuietOpen), m_GapsNoticeSuppressed(GapsNoticeSuppressed)
{
    if (QuietOpen != 1) QuietOpen = 1;
    if (gapsToo && GapsNoticeSuppressed != 1) GapsNoticeSuppressed = 1;
}

CQuietOpenFlags::~CQuietOpenFlags()
{
    if (QuietOpen != m_QuietOpen) QuietOpen = m_QuietOpen;
    if (GapsNoticeSuppressed != m_GapsNoticeSuppressed) GapsNoticeSuppressed = m_GapsNoticeSuppressed;
}
