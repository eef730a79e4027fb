// CRefrProtocol: saving the sweeps as a recording file and taking them back from one. The file
// holds the sweeps end to end as float samples (each channel's sweeps in turn), one episode event
// per sweep (value: the delta ratio of an auto search, the trial amplitude of a manual one; label:
// the whole seconds since the first sweep) and the recording document's trailer.
#include <algorithm>
#include <cstdlib>

#include "acquisition/AcqDoc.h"
#include "acquisition/refr/RefrProtocol.h"
#include "doc/EventChans.h"
#include "formats/FormatRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

// Works on a copy of the sweeps, so the lock is not held during message boxes and file writing.
// The document serves as the template: its comment and events are filled in for this file and
// reset afterwards.
bool CRefrProtocol::SaveSweeps(const std::string& path, const std::string& comment)
{
    std::vector<cSweep> sweeps;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        sweeps = IsAutoSearch() ? m_Sweeps : m_AcceptedSweeps;
    }
    const bool autoSearch = IsAutoSearch();
    if (sweeps.empty()) {
        Host().MessageBox("There are no sweeps to save.", MB_ICONEXCLAMATION);
        return false;
    }
    // Channels are counted up to the first empty slot of the first sweep, which stands for the
    // whole set.
    int chans = 0;
    while (chans < kAcqChanSlots && !sweeps.front().m_pChan[std::size_t(chans)].empty()) ++chans;
    const std::size_t p = sweeps.front().m_pChan[0].size();
    // The file's start and trailer are written from the document, so its channel count has to
    // match the data between them.
    if (chans != m_Doc.GetNumTraces()) {
        MessageBoxF(MB_ICONEXCLAMATION, "The sweeps hold %d channels but %d are set up now; nothing was saved.", chans,
                    m_Doc.GetNumTraces());
        return false;
    }
    // Samples per channel, not over all channels: 10 sweeps of 801 give 8010.
    const auto total = std::uint32_t(sweeps.size() * p);
    std::unique_ptr<CAtomicFile> out;
    try {
        out = std::make_unique<CAtomicFile>(path);
    } catch (const std::exception& e) {
        Host().MessageBox(std::string("Couldn't open save file\n") + e.what());
        return false;
    }
    const std::string oldComment = m_Doc.GetFileComment();
    bool written = false;
    try {
        m_Doc.WriteAcqFileStart(*out, total);
        for (int k = 0; k < chans; ++k)
            for (const cSweep& s : sweeps) {
                const std::vector<float>& v = s.m_pChan[std::size_t(k)];
                // Each sweep takes exactly p samples, a shorter one filled up with zeros and a
                // longer one cut, so sweep j starts at j x p.
                std::vector<float> row(p, 0.0f);
                std::copy_n(v.begin(), std::min(p, v.size()), row.begin());
                out->Write(row.data(), p * sizeof(float));
            }
        m_Doc.SetFileComment(comment);
        const std::int64_t t0 = sweeps.front().m_Time;
        for (std::size_t j = 0; j < sweeps.size(); ++j) {
            const cSweep& s = sweeps[j];
            // The first label is 0.000000; a sweep 12 s later gets 12. LoadSweeps reads these back
            // as seconds.
            const std::string label =
                j == 0 ? StrFormat("%f", 0.0) : StrFormat("%lld", static_cast<long long>(s.m_Time - t0));
            // The start j x p is what LoadSweeps checks before it accepts a file.
            m_Doc.AddEpisodeEvent(int(j * p), label, autoSearch ? s.m_fDelta : s.m_fTrialAmp,
                                  autoSearch ? s.m_Colour : COLORREF(0));
        }
        {
            // The inner block destroys the archive before Commit is called on the file it writes
            // to.
            CArchive ar(*out, CArchive::store, 4096);
            m_Doc.WriteAcqFileEnd(ar, false);
        }
        // Commit comes last in the try block: an exception from an earlier step goes to Abort
        // instead.
        out->Commit();
        written = true;
    } catch (const std::exception& e) {
        out->Abort();
        MessageBoxF(MB_ICONERROR, "Problem saving file. Sorry!\n%s", e.what());
    }
    if (written) {
        std::lock_guard<std::mutex> hold(m_Lock);
        (autoSearch ? m_bSweepsUnsaved : m_bAcceptedUnsaved) = false;
    }
    // The events and the comment made for this file do not stay for the next save.
    for (int c = 0; c < CEventChanSet::kNumEventChans; ++c) m_Doc.GetEventChan(c)->DeleteAllEvents();
    // After a failure the comment the document had before the save is put back.
    m_Doc.SetFileComment(written ? std::string() : oldComment);
    if (written) CAcqDoc::RemoveSideCarHeaders(path);
    return written;
}

// Everything is checked and read before m_Sweeps is replaced, so a refused file leaves the present
// sweeps alone. The accepted sweeps are not touched.
bool CRefrProtocol::LoadSweeps(CAcqDoc& rec)
{
    // The event value is taken as the delta ratio below, but a manual search saves the trial
    // amplitude there.
    if (rec.m_eInterface != eIfDTRefrAuto) {
        Host().MessageBox("You can only load skmr-rec files saved from Autosearch threshold detection.",
                          MB_ICONEXCLAMATION);
        return false;
    }
    const int episodes = rec.GetNumEvents(0);
    const int total = rec.GetNumSamples(0);
    const int chans = std::min(rec.GetNumTraces(), kAcqChanSlots);
    const int p = episodes > 0 ? total / episodes : 0;
    // The division drops a remainder, so the product is compared again: 8015 samples with 10
    // events give p = 801, and 8010 differs from 8015, so the file is refused.
    bool even = p > 0 && total == p * episodes && chans > 0;
    // Events must also be in order and on the sweep borders, since event j is paired with the
    // samples from j x p.
    for (int j = 0; even && j < episodes; ++j) even = rec.GetEvent(0, j)->GetStart() == j * p;
    if (!even) {
        Host().MessageBox("The file holds no sweeps of one length with an episode mark each; nothing was loaded.",
                          MB_ICONEXCLAMATION);
        return false;
    }
    std::vector<cSweep> sweeps(static_cast<std::size_t>(episodes));
    for (int j = 0; j < episodes; ++j) {
        cSweep& s = sweeps[std::size_t(j)];
        const CEventSK* ev = rec.GetEvent(0, j);
        s.m_fDelta = ev->GetValue();
        s.m_Colour = ev->GetColour();
        // The label is an offset in whole seconds from the start of the recording. strtoll gives 0
        // for a label without a number.
        s.m_Time = rec.m_RecStartTime + (j == 0 ? 0 : std::strtoll(ev->GetLabel().c_str(), nullptr, 10));
        for (int k = 0; k < chans; ++k) {
            std::vector<float>& v = s.m_pChan[std::size_t(k)];
            v.resize(std::size_t(p));
            rec.ReadSamples(k, j * p, p, v.data());
        }
    }
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Sweeps = std::move(sweeps);
        m_bSweepsUnsaved = false;   // they are the file's
        m_nSweepSamples = p;
        m_Doc.m_bHasAcqData = true;
        // The snapshot is taken under the lock, but Notify has to wait until it is released
        // because it takes the same mutex.
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
    return true;
}

bool CRefrProtocol::LoadRecordingFile(const std::string& path)
{
    CAcqDoc rec;
    {
        // The quiet flags last for the opening alone; they are gone when LoadSweeps shows its
        // messages.
        CQuietOpenFlags quiet;
        if (!rec.OnOpenDocument(path)) return false;
    }
    return LoadSweeps(rec);
}

bool CRefrProtocol::HasUnsavedSweeps() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // The search kind decides which set counts, as in SaveSweeps, and an empty set is never
    // unsaved whatever its flag says.
    return IsAutoSearch() ? m_bSweepsUnsaved && !m_Sweeps.empty() : m_bAcceptedUnsaved && !m_AcceptedSweeps.empty();
}

bool CRefrProtocol::SaveSweepsCommand()
{
    FileDialogSpec spec;
    spec.title = "Save data to file";
    spec.filter = "Skelmora recording (*.skmr-rec)|*.skmr-rec||";
    spec.defaultExt = "skmr-rec";
    const auto chosen = Host().ChooseSaveFile(spec);
    if (!chosen || chosen->empty()) return false;
    cAcqFileCommentRequest comment;
    comment.m_strComment = m_Doc.GetFileComment();
    // Cancelling the comment dialog does not cancel the save; the document's present comment is
    // used.
    if (!AskUser(comment)) comment.m_strComment = m_Doc.GetFileComment();
    if (!SaveSweeps(*chosen, comment.m_strComment)) return false;
    CQuietOpenFlags quiet(false);
    DocShell().OpenDocumentFile(*chosen);
    return true;
}

bool CRefrProtocol::LoadRecordingCommand()
{
    // The question concerns m_Sweeps, the set a load replaces; accepted sweeps alone do not raise
    // it.
    if (GetNumSweeps() > 0 &&
        Host().MessageBox("You have data currently displayed that will be erased if you load a file. Continue?",
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    FileDialogSpec spec;
    spec.title = "File to load";
    spec.filter = "Skelmora DataTranslation recording (*.skmr-rec)|*.skmr-rec||";
    spec.defaultExt = "skmr-rec";
    const auto chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty()) return false;
    return LoadRecordingFile(chosen->front());
}
