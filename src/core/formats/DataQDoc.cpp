#include "formats/DataQDoc.h"

#include <algorithm>
#include <vector>

#include "formats/WinDaqFile.h"
#include "platform/Host.h"

CDataQDoc::~CDataQDoc() = default;

std::unique_ptr<IDataQSource> CDataQDoc::OpenSource(const std::string& path)
{
    return std::make_unique<CWinDaqFile>(path);
}

bool CDataQDoc::FailDataQOpen()
{
    m_Reader.reset();
    m_Source.reset();
    return FailOpen();
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CDataQDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    try {
        m_Source = OpenSource(path);
        m_Reader = std::make_unique<CDataQReader>(*m_Source);
        m_Reader->Open();
    } catch (const CWinDaqError& e) {
        Host().MessageBox(e.what(), MB_ICONERROR);
        return FailDataQOpen();
    }
    const CDataQReader& r = *m_Reader;
    if (r.GetNumTraces() == 0 || r.GetNumSamples() == 0) {
        Host().MessageBox("This DataQ file holds no samples.", MB_ICONERROR);
        return FailDataQOpen();
    }
    SetNumTraces(r.GetNumTraces());
    SetSampleInterval(r.GetSampleInterval());
    SetNumSamples(r.GetNumSamples());   // refuses 2^31 and more
    for (int t = 0; t < r.GetNumTraces(); ++t) SetTraceInfo(t, r.GetLabel(t));

    if (!RunDetailsUnlessQuiet()) return FailDataQOpen();
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    StartCache();   // after the header's gains, which the cached samples are divided by
    for (int t = 0; t < r.GetNumTraces(); ++t) SetTraceFlag(t, 1);
    UpdateAllViews();
    SetModifiedFlag(false);
    return EndOpen();
}

// ---------------------------------------------------------------------------------------------------
// Refill: one read of up to 32,768 frames from the read position.

void CDataQDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    if (m_Reader && m_Reader->GetNumTraces() >= GetNumTraces()) {
        std::vector<float*> rows(static_cast<std::size_t>(GetNumTraces()));
        for (int t = 0; t < GetNumTraces(); ++t) rows[std::size_t(t)] = CacheRow(t);
        try {
            m_Reader->FillBlock(range.start, rows.data());
        } catch (const CWinDaqError& e) {
            // A file damaged or cut short since the open: the block reads as 0.
            for (float* row : rows) std::fill_n(row, kCacheBlockSize, 0.0f);
            ShowReadError(e.what());
        }
    }
    EndCacheBlock();   // divides by the experimental gains
}
