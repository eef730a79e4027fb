/*
 * Opens a CFS recording as a document and keeps its sample cache filled. Opening builds the
 * source, then the reader on top of it, then copies the reader's layout, events and comment into
 * the document before the details and the cache start. Refills and the details go back to the same
 * reader, so source and reader stay alive until the document closes or the open fails.
 */
#include "formats/CEDDoc.h"

#include <algorithm>
#include <vector>

#include "formats/CfsFile.h"
#include "platform/Host.h"

CCEDDoc::~CCEDDoc() = default;

std::unique_ptr<ICfsSource> CCEDDoc::OpenSource(const std::string& path) { return std::make_unique<CCfsFile>(path); }

// Used for every failure after BeginOpen. The reader goes before the source it was built on, and
// the episodic flag is taken back because the details step can still end the open after it was
// set.
bool CCEDDoc::FailCEDOpen()
{
    m_Reader.reset();
    m_Source.reset();
    SetEpisodic(0);
    return FailOpen();
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CCEDDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    try {
        m_Source = OpenSource(path);
        m_Reader = std::make_unique<CCfsReader>(*m_Source);
        m_Reader->Open();
    } catch (const CCfsError& e) {
        // The library's report, or the reason the file cannot be shown.
        Host().MessageBox(e.what());
        return FailCEDOpen();
    }
    // The side-car header first: the file's own labels and comment then override its texts.
    const bool headerRead = ReadHeaderIfWanted();
    if (!FillModel(headerRead)) return FailCEDOpen();

    CCfsReader& r = *m_Reader;
    r.CheckSectionVariables();
    // A side-car header takes the place of the section events, so they are made only without one,
    // and before channel a is locked.
    if (!headerRead) r.MakeSectionEvents(EventChans());
    if (r.IsEpisodic()) SetEpisodic(1);   // also locks channel a
    SetFileComment(r.ReadComment());
    ApplyTemplateIfWanted();
    if (!RunDetailsUnlessQuiet()) return FailCEDOpen();
    StartCache();
    // Filling the model is not an edit by the user.
    SetModifiedFlag(false);
    return EndOpen();
}

bool CCEDDoc::FillModel(bool headerRead)
{
    const CCfsReader& r = *m_Reader;
    if (r.GetNumTraces() == 0) {
        Host().MessageBox("This CFS file holds no evenly sampled channels to show.", MB_ICONWARNING);
        return false;
    }
    if (r.GetTotalSamples() <= 0) {
        Host().MessageBox("This CFS file holds no data.", MB_ICONWARNING);
        return false;
    }
    SetNumTraces(r.GetNumTraces());
    for (int t = 0; t < r.GetNumTraces(); ++t) {
        const CCfsReader::cTrace& tr = r.GetTrace(t);
        SetTraceInfo(t, tr.m_Label);
        SetTraceName(t, tr.m_Name);
        SetTraceFlag(t, 1);
        // With a side-car header read, the display ranges are left alone.
        if (!headerRead) {
            SetTraceMax(t, tr.m_DisplayMax);
            SetTraceMin(t, tr.m_DisplayMin);
        }
    }
    SetSampleInterval(r.GetSampleInterval());
    SetNumSamples(r.GetTotalSamples());   // refuses 2^31 and more
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Details

std::unique_ptr<cFileDetails> CCEDDoc::MakeFileDetails()
{
    auto d = std::make_unique<cCEDinfo>();
    FillFileDetails(*d);
    if (m_Reader) {
        d->m_CreationText = m_Reader->GetCreationText();
        d->m_NumSections = m_Reader->GetNumSections();
        d->m_NumDSVars = m_Reader->GetNumDSVars();
        d->m_NumFileVars = m_Reader->GetNumFileVars();
    }
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Refill: the block from the read position, across as many sections as it covers.

void CCEDDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    if (m_Reader) {
        // Only traces known to both the document and the reader get a row.
        const int traces = std::min(GetNumTraces(), m_Reader->GetNumTraces());
        std::vector<float*> rows(static_cast<std::size_t>(traces));
        for (int t = 0; t < traces; ++t) rows[std::size_t(t)] = CacheRow(t);
        m_Reader->FillBlock(range.start, rows.data());
        // An empty text means the block was read. Otherwise NoteSampleReadFailure decides whether
        // to show it, so a bad file does not raise a box at each refill.
        if (const std::string& error = m_Reader->GetBlockReadError(); !error.empty() && NoteSampleReadFailure(error))
            Host().MessageBox(error);
    }
    EndCacheBlock();   // divides by the experimental gains
}
