#include "registry/MultiBatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/OperationAborted.h"
#include "app/ProcessErrorReport.h"
#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "filters/UnitaryTransformSettings.h"
#include "formats/FormatRegistry.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/ThreadHost.h"
#include "transforms/TransformRunner.h"
#include "transforms/TransformSettings.h"

namespace {

namespace fs = std::filesystem;

// The progress a file's chain of runs polls: it lets the window breathe and notes a Cancel, which
// takes effect only once the file in hand is done.
class CMultiBatchFileProgress : public IProgress {
public:
    explicit CMultiBatchFileProgress(IProgress& outer) : m_Outer(outer) {}
    void SetText(const std::string&) override {}
    void SetRange(std::int64_t, std::int64_t) override {}
    void SetPos(std::int64_t) override {}
    bool Cancelled() override
    {
        if (m_Outer.Cancelled()) m_Stop = true;
        return false;
    }
    bool StopRequested() const { return m_Stop; }

private:
    IProgress& m_Outer;
    bool m_Stop = false;
};

void MultiBatchProblem(const std::string& path, const std::string& batchName, const std::string& problem)
{
    numerics::ProcessErrorText() += GetPathFileName(path) + "\r\n\t" + batchName + ": " + problem + "\r\n";
}

// A private folder beside target for one file's chain; empty when none can be made.
std::string MakeMultiBatchWorkFolder(const std::string& target)
{
    std::string pattern = CombinePath(GetPathFolder(target), ".skmr-batch-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void RemoveMultiBatchWorkFolder(const std::string& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) Host().Trace("In RunMultiBatch: " + ec.message());
}

// Moves what the chain wrote beside its file (event lists, spectra) into the output's folder, under a
// new name where that name is taken.
void MoveMultiBatchSideFiles(const std::string& folder, const std::string& outputFolder)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        std::string target = CombinePath(outputFolder, e.path().filename().string());
        if (FileExists(target)) target = MakeUniqueFileName(target);
        if (target.empty() || !ReplaceFileWith(target, e.path().string()))
            Host().Trace("In RunMultiBatch: could not move " + e.path().string());
    }
}

}   // namespace

void StoreMultiBatch(CArchive& ar, const std::vector<CBatchBaseSettings*>& entries)
{
    ar << std::int32_t(2);
    ar.WriteString(kMultiBatchIdentifier);
    ar << std::uint32_t(entries.size());
    for (CBatchBaseSettings* e : entries) {
        ar.WriteString(e->GetRuntimeClassName());
        e->Serialize(ar);
    }
}

void StoreMultiBatchFile(const std::vector<CBatchBaseSettings*>& entries, const std::string& path)
{
    CAtomicFile file(path);
    {
        CArchive ar(file, CArchive::store, 4096);
        StoreMultiBatch(ar, entries);
        ar.Close();
    }
    file.Close();
    file.Commit();
}

void LoadMultiBatch(CArchive& ar, IMultiBatchSink& sink)
{
    const std::int32_t schema = ar.Get<std::int32_t>();
    if (schema > 1 && ar.ReadString() != kMultiBatchIdentifier) throw CMultiBatchFileError(kNotMultiBatchText);
    if (schema < 1) throw CMultiBatchFileError(kNotMultiBatchText);
    const std::uint32_t count = ar.Get<std::uint32_t>();
    // Each entry holds at least two names and the batch head.
    ar.CheckAvailable(count, 12);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = ar.ReadString();
        CBatchBaseSettings* settings = sink.Begin(name);
        if (!settings)
            throw CMultiBatchFileError(StrFormat("Entry %u of the batch file is the operation \"%s\", which this "
                                                 "program does not know. The entries before it were loaded.",
                                                 i + 1, name.c_str()));
        try {
            settings->Serialize(ar);
        } catch (...) {
            sink.Discard();
            throw;
        }
        if (settings->m_LoadMismatch) {
            sink.Discard();
            throw CMultiBatchFileError(StrFormat("Entry %u of the batch file (\"%s\") is damaged: its settings belong "
                                                 "to another operation. The entries before it were loaded.",
                                                 i + 1, name.c_str()));
        }
        settings->SetBatchMode(1);
        sink.Commit();
    }
}

bool LoadMultiBatchFile(const std::string& path, IMultiBatchSink& sink)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    CArchive ar(file, CArchive::load, 4096);
    LoadMultiBatch(ar, sink);
    return true;
}

CBatchBaseSettings* CMultiBatchSettingsList::Begin(const std::string& className)
{
    m_Pending = CSettingsRegistry::Instance().Create(className);
    return m_Pending.get();
}

void CMultiBatchSettingsList::Commit()
{
    if (m_Pending) m_Entries.push_back(std::move(m_Pending));
}

std::vector<CBatchBaseSettings*> CMultiBatchSettingsList::Entries() const
{
    std::vector<CBatchBaseSettings*> out;
    for (const auto& e : m_Entries) out.push_back(e.get());
    return out;
}

namespace {

// What the batch applies to one file: the first step (the first entry when it is a transform, else
// a copy that leaves the data as they are, which turns the file into a native one) and the entries
// after it.
struct cMultiBatchChain {
    CTransformSettings* first = nullptr;
    std::vector<CBatchBaseSettings*> rest;
};

// The chain of entries, for a file whose output is written with writeNewFile; copy stands in as the
// first step when the first entry is not a transform.
cMultiBatchChain MakeMultiBatchChain(const std::vector<CBatchBaseSettings*>& entries, CUnitaryTransformSettings& copy,
                                     bool writeNewFile)
{
    cMultiBatchChain chain;
    for (CBatchBaseSettings* e : entries) e->SetBatchMode(1);
    copy.m_AddMode = 0;
    copy.SetBatchMode(1);
    auto* firstTransform = dynamic_cast<CTransformSettings*>(entries.front());
    chain.first = firstTransform ? firstTransform : &copy;
    chain.first->m_WriteNewFile = writeNewFile ? 1 : 0;
    chain.rest.assign(entries.begin() + (firstTransform ? 1 : 0), entries.end());
    for (CBatchBaseSettings* e : chain.rest)
        if (auto* transform = dynamic_cast<CTransformSettings*>(e))
            transform->m_WriteNewFile = 0;   // each replaces the file
    return chain;
}

// Applies the chain to path, writing work (in the file's private folder). False, with the problem
// in the process-error text, when the file gave no complete result.
bool RunMultiBatchChain(const cMultiBatchChain& chain, const std::string& path, const std::string& work,
                        IProgress& progress)
{
    try {
        cTransformRunOptions options;
        options.outputs = {work};
        options.progress = &progress;
        options.showProcessErrors = false;
        if (RunTransform(nullptr, *chain.first, {path}, options) != 1) {
            MultiBatchProblem(path, chain.first->GetBatchName(),
                              "The file could not be read or the operation refused it; no output was written.");
            return false;
        }
        options.outputs.clear();
        for (CBatchBaseSettings* op : chain.rest) {
            if (auto* transform = dynamic_cast<CTransformSettings*>(op)) {
                if (RunTransform(nullptr, *transform, {work}, options) != 1) {
                    MultiBatchProblem(path, op->GetBatchName(),
                                      "The operation refused the file; no output was written.");
                    return false;
                }
            } else {
                RunEventOperation(*op, {work}, nullptr, CEventOperationTable::Instance(), &progress);
            }
        }
        return true;
    } catch (const COperationAborted&) {
        throw;
    } catch (const std::exception& e) {
        MultiBatchProblem(path, kMultiBatchTitle, std::string(e.what()) + " No output was written.");
        return false;
    }
}

// Puts a completed work file in place of its output, with what the chain wrote beside it. False,
// with the problem noted, when it cannot.
bool PlaceMultiBatchOutput(const std::string& path, const std::string& output, const std::string& folder,
                           const std::string& work)
{
    CDataDoc* onOutput = Host().FindOpenDocument(output);
    if (!DocShell().ReplaceFileNow(onOutput, output, work, onOutput != nullptr)) {
        MultiBatchProblem(path, kMultiBatchTitle, "The output could not be put in place; it is unchanged.");
        return false;
    }
    MoveMultiBatchSideFiles(folder, GetPathFolder(output));
    return true;
}

// The host of a worker: its documents are its own, opened quietly and never shown; its messages
// become the file's problems in the process-error text; it asks nothing and is never cancelled (the
// batch stops between files).
class CMultiBatchWorkerHost final : public IHost {
public:
    explicit CMultiBatchWorkerHost(std::string path) : m_Path(std::move(path)) {}
    int MessageBox(const std::string& text, unsigned type, const std::string&) override
    {
        MultiBatchProblem(m_Path, kMultiBatchTitle, text);
        return DefaultMessageBoxAnswer(type);
    }
    bool ShowNotice(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec&) override { return std::nullopt; }
    CDataDoc* FindOpenDocument(const std::string&) override { return nullptr; }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        std::unique_ptr<CDataDoc> doc = OpenDataDocument(path);
        if (opened) *opened = doc != nullptr;
        if (!doc) return nullptr;
        m_Docs.push_back(std::move(doc));
        return m_Docs.back().get();
    }
    void CloseTempDocument(CDataDoc* doc) override
    {
        auto it = std::find_if(m_Docs.begin(), m_Docs.end(), [doc](const auto& d) { return d.get() == doc; });
        if (it == m_Docs.end()) return;
        std::unique_ptr<CDataDoc> closing = std::move(*it);
        m_Docs.erase(it);
        closing->OnCloseDocument();
    }
    std::unique_ptr<IProgress> BeginProgress(const std::string&, bool) override
    {
        return std::make_unique<CMultiBatchQuietProgress>();
    }

    class CMultiBatchQuietProgress final : public IProgress {
    public:
        void SetText(const std::string&) override {}
        void SetRange(std::int64_t, std::int64_t) override {}
        void SetPos(std::int64_t) override {}
        bool Cancelled() override { return false; }
    };

private:
    std::string m_Path;
    std::vector<std::unique_ptr<CDataDoc>> m_Docs;
};

// Operations that may draw on the program's one random generator (equations with rand, random point
// processes, jittered times and durations): with several files at once the order of the draws, and
// so the results, would change from run to run.
bool MultiBatchDrawsRandomNumbers(const CBatchBaseSettings& s)
{
    static const char* const kNames[] = {
        "CArbitraryArith",   "CNewTrace",      "CSetValueWithinEvents",          "CMakeEventData",
        "CEventAdjustTimes", "CEventDuration", "CEventInsertRandomPointProcess", "CMakePointProcess"};
    const std::string name = s.GetRuntimeClassName();
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

// The entries as the batch file stores them, for workers that each load their own copy; empty when
// an entry does not come back as it was stored (its copies could then differ from it).
std::vector<std::uint8_t> MultiBatchEntryBytes(const std::vector<CBatchBaseSettings*>& entries)
{
    try {
        CMemFile stored;
        {
            CArchive ar(stored, CArchive::store, 4096);
            StoreMultiBatch(ar, entries);
            ar.Close();
        }
        CMultiBatchSettingsList copy;
        CMemFile source(stored.Data());
        {
            CArchive ar(source, CArchive::load, 4096);
            LoadMultiBatch(ar, copy);
        }
        CMemFile again;
        {
            CArchive ar(again, CArchive::store, 4096);
            StoreMultiBatch(ar, copy.Entries());
            ar.Close();
        }
        if (again.Data() != stored.Data()) return {};
        return stored.Data();
    } catch (const std::exception&) {
        return {};
    }
}

// One file of a parallel run, as its worker leaves it for the calling thread.
struct cMultiBatchFileJob {
    std::string folder;     // the private folder (empty: none could be made)
    std::string work;       // the completed file in it
    std::string problems;   // the file's share of the process-error text
    bool ok = false;
};

// Runs one file's chain on a worker: its own copy of the entries, its own host and documents.
void RunMultiBatchJob(const std::vector<std::uint8_t>& entryBytes, bool writeNewFile, const std::string& path,
                      cMultiBatchFileJob& job)
{
    numerics::CProcessErrorCapture capture(job.problems);
    CMultiBatchWorkerHost host(path);
    CThreadHostScope scope(host);
    try {
        CMultiBatchSettingsList entries;
        CMemFile source(entryBytes);
        {
            CArchive ar(source, CArchive::load, 4096);
            LoadMultiBatch(ar, entries);
        }
        CUnitaryTransformSettings copy;
        const cMultiBatchChain chain = MakeMultiBatchChain(entries.Entries(), copy, writeNewFile);
        CMultiBatchWorkerHost::CMultiBatchQuietProgress progress;
        job.ok = RunMultiBatchChain(chain, path, job.work, progress);
    } catch (const std::exception& e) {
        MultiBatchProblem(path, kMultiBatchTitle, std::string(e.what()) + " No output was written.");
        job.ok = false;
    } catch (...) {   // nothing leaves a worker
        MultiBatchProblem(path, kMultiBatchTitle, "The batch stopped on this file. No output was written.");
        job.ok = false;
    }
}

}   // namespace

cMultiBatchSummary RunMultiBatch(const std::vector<CBatchBaseSettings*>& entries, const std::vector<std::string>& paths,
                                 bool writeNewFile, unsigned workers)
{
    cMultiBatchSummary summary;
    if (entries.empty() || paths.empty()) return summary;
    CQuietOpenFlags quiet;   // restored on every way out
    numerics::ProcessErrorText().clear();
    CUnitaryTransformSettings copy;
    const cMultiBatchChain chain = MakeMultiBatchChain(entries, copy, writeNewFile);

    const std::vector<std::string> outputs = TransformOutputPaths(paths, writeNewFile, true);
    // Outputs that exist already (other than a native input rewritten) are replaced only when the user
    // agrees.
    std::vector<bool> skip(paths.size(), false);
    std::vector<std::size_t> existing;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (outputs[i] != paths[i] && FileExists(outputs[i])) existing.push_back(i);
    if (!existing.empty()) {
        const int answer = Host().MessageBox(
            StrFormat("%zu of the output files already exist, among them\n%s\n\nDo you want to replace them?\n"
                      "(No: the files whose output exists are not processed.)",
                      existing.size(), outputs[existing.front()].c_str()),
            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return summary;
        if (answer != IDYES)
            for (std::size_t i : existing) skip[i] = true;
    }
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!skip[i]) todo.push_back(i);

    // Files run on several threads only where that gives the same results: no file or output is open
    // in the program (a worker has documents of its own only), no entry draws random numbers, and
    // every entry comes back whole from the batch file's form, which each worker loads for itself.
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    workers = unsigned(std::min<std::size_t>(workers, todo.size()));
    bool parallel = workers > 1;
    for (std::size_t i = 0; parallel && i < paths.size(); ++i)
        if (Host().FindOpenDocument(paths[i]) || Host().FindOpenDocument(outputs[i])) parallel = false;
    if (parallel &&
        std::any_of(entries.begin(), entries.end(), [](auto* e) { return MultiBatchDrawsRandomNumbers(*e); }))
        parallel = false;
    const std::vector<std::uint8_t> entryBytes = parallel ? MultiBatchEntryBytes(entries) : std::vector<std::uint8_t>();
    parallel = parallel && !entryBytes.empty();
    summary.workers = parallel ? workers : 1;

    std::unique_ptr<IProgress> progress = Host().BeginProgress(kMultiBatchTitle, true);
    progress->SetRange(0, std::int64_t(paths.size()));
    auto showFile = [&](std::size_t i) {
        progress->SetText(StrFormat("file %zu of %zu: %s", i + 1, paths.size(), GetPathFileName(paths[i]).c_str()));
        progress->SetPos(std::int64_t(i + 1));
    };

    if (!parallel) {
        // One file at a time on this thread, with the entries themselves.
        CMultiBatchFileProgress fileProgress(*progress);
        for (std::size_t i : todo) {
            if (fileProgress.StopRequested() || progress->Cancelled()) {
                summary.cancelled = true;
                break;
            }
            showFile(i);
            const std::string folder = MakeMultiBatchWorkFolder(outputs[i]);
            if (folder.empty()) {
                MultiBatchProblem(
                    paths[i], kMultiBatchTitle,
                    "No working file could be made beside the output; nothing was written for this file.");
                ++summary.failed;
                continue;
            }
            const std::string work = CombinePath(folder, GetPathFileName(outputs[i]));
            bool ok = false;
            try {
                ok = RunMultiBatchChain(chain, paths[i], work, fileProgress) &&
                     PlaceMultiBatchOutput(paths[i], outputs[i], folder, work);
            } catch (const COperationAborted&) {
                RemoveMultiBatchWorkFolder(folder);
                throw;
            }
            if (ok)
                ++summary.written;
            else
                ++summary.failed;
            RemoveMultiBatchWorkFolder(folder);
        }
        if (fileProgress.StopRequested()) summary.cancelled = true;
    } else {
        // Several files at once: each worker takes the next file, works it in its private folder with
        // its own copy of the entries, and hands it back; this thread puts each completed file in
        // place, shows the progress and hears Cancel, after which no further file is taken. The
        // problems are joined in file order at the end.
        std::vector<cMultiBatchFileJob> jobs(paths.size());
        for (std::size_t i : todo) {
            jobs[i].folder = MakeMultiBatchWorkFolder(outputs[i]);
            if (!jobs[i].folder.empty()) jobs[i].work = CombinePath(jobs[i].folder, GetPathFileName(outputs[i]));
        }
        std::mutex mutex;
        std::condition_variable doneSignal;
        std::vector<std::size_t> finished;   // guarded by mutex
        std::atomic<std::size_t> nextTodo{0};
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> lastTaken{todo.empty() ? 0 : todo.front()};
        std::atomic<unsigned> running{workers};
        auto work = [&] {
            for (;;) {
                const std::size_t k = stop.load() ? todo.size() : nextTodo.fetch_add(1);
                if (k >= todo.size()) {
                    running.fetch_sub(1);
                    doneSignal.notify_one();
                    return;
                }
                const std::size_t i = todo[k];
                lastTaken.store(i);
                if (!jobs[i].folder.empty()) RunMultiBatchJob(entryBytes, writeNewFile, paths[i], jobs[i]);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    finished.push_back(i);
                }
                doneSignal.notify_one();
            }
        };
        std::vector<bool> placed(paths.size(), false);
        auto placeFinished = [&] {
            std::vector<std::size_t> ready;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ready.swap(finished);
            }
            for (std::size_t i : ready) {
                cMultiBatchFileJob& job = jobs[i];
                placed[i] = true;
                numerics::CProcessErrorCapture capture(job.problems);
                if (job.folder.empty())
                    MultiBatchProblem(paths[i], kMultiBatchTitle,
                                      "No working file could be made beside the output; nothing was written for "
                                      "this file.");
                if (job.ok && PlaceMultiBatchOutput(paths[i], outputs[i], job.folder, job.work))
                    ++summary.written;
                else
                    ++summary.failed;
                if (!job.folder.empty()) RemoveMultiBatchWorkFolder(job.folder);
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < workers; ++t) threads.emplace_back(work);
        std::size_t shown = paths.size();
        // This thread keeps the window alive until every worker is done (a worker may wait for an
        // answer from it), then the last files are put in place.
        while (running.load() > 0) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                doneSignal.wait_for(lock, std::chrono::milliseconds(50), [&] { return !finished.empty(); });
            }
            placeFinished();
            if (const std::size_t i = lastTaken.load(); i != shown) {
                shown = i;
                showFile(i);
            }
            if (!stop.load() && progress->Cancelled()) {
                // The files in hand are finished and put in place; no further file is taken.
                stop.store(true);
                summary.cancelled = true;
            }
        }
        for (std::thread& t : threads) t.join();
        placeFinished();
        for (std::size_t i : todo)
            if (!placed[i] && !jobs[i].folder.empty()) RemoveMultiBatchWorkFolder(jobs[i].folder);
        for (std::size_t i : todo) numerics::ProcessErrorText() += jobs[i].problems;
    }
    progress.reset();
    ShowProcessErrors();
    return summary;
}
