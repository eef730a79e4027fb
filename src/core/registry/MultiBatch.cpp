#include "registry/MultiBatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/OperationAborted.h"
#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/SaveJournal.h"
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

#include <unistd.h>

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

// Work folders are named after the process that made them, ".skmr-batch-<pid>-XXXXXX"; earlier
// versions named them ".skmr-batch-XXXXXX".
constexpr const char* kWorkFolderPrefix = ".skmr-batch-";

// A private folder beside target for one file's chain; empty when none can be made.
std::string MakeMultiBatchWorkFolder(const std::string& target)
{
    std::string pattern =
        CombinePath(GetPathFolder(target), kWorkFolderPrefix + std::to_string(::getpid()) + "-XXXXXX");
    if (InjectedFileError(eFileCall::makeFolder, pattern)) return {};
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void RemoveMultiBatchWorkFolder(const std::string& folder)
{
    std::error_code ec;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ec.clear();
        if (const int injected = InjectedFileError(eFileCall::remove, folder))
            ec = std::error_code(injected, std::generic_category());
        else
            fs::remove_all(folder, ec);
        if (!ec) return;
    }
    Host().Trace("In RunMultiBatch: " + ec.message());
}

// The newest time anything in folder (or the folder itself) was written.
fs::file_time_type MultiBatchLastWrite(const fs::path& folder)
{
    std::error_code ec;
    fs::file_time_type last = fs::last_write_time(folder, ec);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_time_type t = fs::last_write_time(it->path(), ec);
        if (!ec && t > last) last = t;
        ec.clear();
    }
    return last;
}

// Whether name, a folder beside outputs, is the work folder of a batch that no longer runs: one whose
// process is gone, or one of the earlier form in which nothing was written for a long time.
bool IsLeftOverWorkFolder(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    const std::size_t prefix = std::string(kWorkFolderPrefix).size();
    if (name.compare(0, prefix, kWorkFolderPrefix) != 0) return false;
    const std::string rest = name.substr(prefix);
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos) {
        if (rest.size() != 6) return false;
        return fs::file_time_type::clock::now() - MultiBatchLastWrite(folder) >=
               std::chrono::seconds(CSaveJournal::kLeftOverIdleSeconds);
    }
    if (dash == 0 || dash > 10 || rest.size() != dash + 7) return false;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
        pid = pid * 10 + (rest[i] - '0');
    }
    if (pid <= 0 || pid == long(::getpid())) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes the work folders that batches killed part way left in the folders of outputs.
void RemoveLeftOverWorkFolders(const std::vector<std::string>& outputs)
{
    std::set<std::string> folders;
    for (const std::string& o : outputs) folders.insert(GetPathFolder(o));
    for (const std::string& folder : folders) {
        std::vector<fs::path> leftOver;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->symlink_status(typeError).type() == fs::file_type::directory && IsLeftOverWorkFolder(it->path()))
                leftOver.push_back(it->path());
        }
        for (const fs::path& p : leftOver) RemoveMultiBatchWorkFolder(p.string());
    }
}

// Whether a file the chain left in its work folder is a result to keep beside the output: not a save's
// journal nor a temporary file (their names begin with a dot), nor a journal set aside.
bool IsMultiBatchSideFile(const std::string& name)
{
    const std::string journal = ".skmr-journal";
    return !name.empty() && name[0] != '.' &&
           !(name.size() >= journal.size() && name.compare(name.size() - journal.size(), journal.size(), journal) == 0);
}

// Moves what the chain wrote beside its file (event lists, spectra) into the output's folder, under a
// new name where that name is taken. False, with those moved taken away again, when one cannot be
// moved; placed: the new paths.
bool MoveMultiBatchSideFiles(const std::string& folder, const std::string& work, const std::string& outputFolder,
                             std::vector<std::string>& placed, std::string& why)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().string() == work || !IsMultiBatchSideFile(name)) continue;
        std::string target = CombinePath(outputFolder, name);
        if (FileExists(target)) target = MakeUniqueFileName(target);
        if (target.empty() || !ReplaceFileWith(target, e.path().string(), &why)) {
            if (why.empty()) why = "no free name for " + name;
            why = "the file " + name + " it wrote could not be put beside the output (" + why + ")";
            for (const std::string& p : placed) {
                std::error_code removeError;
                fs::remove(p, removeError);
            }
            placed.clear();
            return false;
        }
        placed.push_back(target);
    }
    return true;
}

// Every occurrence of from in text replaced by to.
std::string MultiBatchReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The host of one file's chain on the window's thread: the messages the chain's operations and saves
// show become the file's problems (they would name its private working file), questions and the rest
// go to the program's host as before. Installed for the chain's time; other threads pass through.
class CMultiBatchChainHost final : public IHost {
public:
    CMultiBatchChainHost(IHost& outer, std::vector<std::string>& said)
        : m_Outer(outer), m_Said(said), m_Thread(std::this_thread::get_id())
    {}
    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override
    {
        if ((type & 0xF) != MB_OK || std::this_thread::get_id() != m_Thread)
            return m_Outer.MessageBox(text, type, caption);
        m_Said.push_back(text);
        return IDOK;
    }
    bool ShowNotice(const std::string& id, const std::string& text) override { return m_Outer.ShowNotice(id, text); }
    void Trace(const std::string& text) override { m_Outer.Trace(text); }
    int AskSaveChanges(const std::string& text, bool canSave) override { return m_Outer.AskSaveChanges(text, canSave); }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override
    {
        return m_Outer.ChooseSaveFile(spec);
    }
    std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec) override
    {
        return m_Outer.ChooseSaveFileAndFilter(spec);
    }
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override
    {
        return m_Outer.ChooseOpenFiles(spec);
    }
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Outer.FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Outer.FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Outer.CloseTempDocument(doc); }
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, bool cancellable) override
    {
        return m_Outer.BeginProgress(title, cancellable);
    }
    std::unique_ptr<IProgressLog> BeginProgressLog(const std::string& title) override
    {
        return m_Outer.BeginProgressLog(title);
    }
    void ShowReport(const std::string& title, const std::string& text, int tabWidth) override
    {
        m_Outer.ShowReport(title, text, tabWidth);
    }

private:
    IHost& m_Outer;
    std::vector<std::string>& m_Said;
    std::thread::id m_Thread;
};

// Installs a chain's host as the program's for its lifetime.
class CMultiBatchChainHostScope {
public:
    explicit CMultiBatchChainHostScope(std::vector<std::string>& said)
        : m_Host(Host(), said), m_Previous(SetHost(&m_Host))
    {}
    ~CMultiBatchChainHostScope() { SetHost(m_Previous); }
    CMultiBatchChainHostScope(const CMultiBatchChainHostScope&) = delete;
    CMultiBatchChainHostScope& operator=(const CMultiBatchChainHostScope&) = delete;

private:
    CMultiBatchChainHost m_Host;
    IHost* m_Previous;
};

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

// One file of the batch: its input, its output, and the private folder and working file its chain is
// worked in.
struct cMultiBatchFile {
    std::string path, output, folder, work;
};

// The problems an operation appended to the process-error text ("NAME\r\n\tSTEP: PROBLEM\r\n"
// each), without the names: the problems alone, joined.
std::string MultiBatchProblemsAlone(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line.empty() || line[0] != '\t') continue;
        const std::size_t colon = line.find(": ");
        const std::string problem = colon == std::string::npos ? line.substr(1) : line.substr(colon + 2);
        if (!problem.empty()) out += (out.empty() ? "" : " ") + problem;
    }
    return out;
}

// Applies the chain to the file, writing its working file. False when the file gave no complete
// result: one problem then names the file and the step that failed, with what that step said (its
// paths in the private folder made the output's). What steps that succeed say stays as problems too.
// Messages shown while the chain runs are in said (taken from there).
bool RunMultiBatchChain(const cMultiBatchChain& chain, const cMultiBatchFile& f, IProgress& progress,
                        std::vector<std::string>& said)
{
    const auto own = [&f](const std::string& text) {
        return MultiBatchReplaceAll(MultiBatchReplaceAll(text, f.work, f.output), f.folder, GetPathFolder(f.output));
    };
    // Runs one step with its problems and messages kept apart; false (and the one problem) when it
    // failed.
    const auto step = [&](CBatchBaseSettings& op, const std::function<const char*()>& run) {
        std::string problems;
        const char* failure = nullptr;
        said.clear();
        {
            numerics::CProcessErrorCapture capture(problems);
            try {
                failure = run();
            } catch (const COperationAborted&) {
                throw;
            } catch (const std::exception& e) {
                said.insert(said.begin(), e.what());
                failure = "The operation stopped.";
            }
        }
        if (!failure) {
            numerics::ProcessErrorText() += own(problems);
            for (const std::string& text : said) MultiBatchProblem(f.path, op.GetBatchName(), own(text));
            said.clear();
            return true;
        }
        // What the step said of it: its problems, else its messages (on one line each).
        std::string reason = own(MultiBatchProblemsAlone(problems));
        if (reason.empty())
            for (const std::string& text : said) {
                std::string line = own(text);
                std::replace(line.begin(), line.end(), '\n', ' ');
                reason += (reason.empty() ? "" : " ") + line;
            }
        said.clear();
        if (reason.empty()) reason = failure;
        if (reason.back() != '.') reason += '.';
        MultiBatchProblem(f.path, op.GetBatchName(),
                          reason + " No output was written" +
                              (FileExists(f.output) ? "; " + GetPathFileName(f.output) + " is unchanged." : "."));
        return false;
    };

    cTransformRunOptions options;
    options.outputs = {f.work};
    options.progress = &progress;
    options.showProcessErrors = false;
    if (!step(*chain.first, [&]() -> const char* {
            return RunTransform(nullptr, *chain.first, {f.path}, options) == 1
                       ? nullptr
                       : "The file could not be read or the operation refused it.";
        }))
        return false;
    options.outputs.clear();
    for (CBatchBaseSettings* op : chain.rest) {
        const bool ok = step(*op, [&]() -> const char* {
            if (auto* transform = dynamic_cast<CTransformSettings*>(op))
                return RunTransform(nullptr, *transform, {f.work}, options) == 1 ? nullptr
                                                                                 : "The operation refused the file.";
            const cEventRunSummary r =
                RunEventOperation(*op, {f.work}, nullptr, CEventOperationTable::Instance(), &progress);
            if (r.files != 1) return "The working copy of the file could not be opened.";
            return r.failed ? "The operation's results could not be saved." : nullptr;
        });
        if (!ok) return false;
    }
    return true;
}

// Puts a completed work file in place of its output, with what the chain wrote beside it: all of it or
// nothing. False, with the problem noted, when it cannot.
bool PlaceMultiBatchOutput(const cMultiBatchFile& f)
{
    std::vector<std::string> sideFiles;
    std::string why;
    if (!MoveMultiBatchSideFiles(f.folder, f.work, GetPathFolder(f.output), sideFiles, why)) {
        MultiBatchProblem(f.path, kMultiBatchTitle,
                          "The results could not be put in place: " + why + ". No output was written.");
        return false;
    }
    CDataDoc* onOutput = Host().FindOpenDocument(f.output);
    if (!DocShell().ReplaceFileNow(onOutput, f.output, f.work, onOutput != nullptr)) {
        for (const std::string& p : sideFiles) {
            std::error_code ec;
            fs::remove(p, ec);
        }
        MultiBatchProblem(f.path, kMultiBatchTitle,
                          "The output could not be put in place" +
                              (FileExists(f.output) ? "; " + GetPathFileName(f.output) + " is unchanged." : "."));
        return false;
    }
    return true;
}

// The host of a worker: its documents are its own, opened quietly and never shown; its messages
// go to said (the chain makes them the file's problems); it asks nothing and is never cancelled (the
// batch stops between files).
class CMultiBatchWorkerHost final : public IHost {
public:
    explicit CMultiBatchWorkerHost(std::vector<std::string>& said) : m_Said(said) {}
    int MessageBox(const std::string& text, unsigned type, const std::string&) override
    {
        m_Said.push_back(text);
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
    std::vector<std::string>& m_Said;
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
    cMultiBatchFile file;   // folder empty: none could be made
    std::string problems;   // the file's share of the process-error text
    bool ok = false;
};

// Runs one file's chain on a worker: its own copy of the entries, its own host and documents.
void RunMultiBatchJob(const std::vector<std::uint8_t>& entryBytes, bool writeNewFile, cMultiBatchFileJob& job)
{
    const std::string& path = job.file.path;
    numerics::CProcessErrorCapture capture(job.problems);
    std::vector<std::string> said;
    CMultiBatchWorkerHost host(said);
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
        job.ok = RunMultiBatchChain(chain, job.file, progress, said);
    } catch (const std::exception& e) {
        MultiBatchProblem(path, kMultiBatchTitle, std::string(e.what()) + " No output was written.");
        job.ok = false;
    } catch (...) {   // nothing leaves a worker
        MultiBatchProblem(path, kMultiBatchTitle, "The batch stopped on this file. No output was written.");
        job.ok = false;
    }
}

std::string MultiBatchReport(const cMultiBatchSummary& summary, std::size_t files, const std::string& problems)
{
    std::string text =
        StrFormat("%s of %zu file%s: %d written, %d failed%s.\r\n", kMultiBatchTitle, files, files == 1 ? "" : "s",
                  summary.written, summary.failed, summary.cancelled ? ", cancelled" : "");
    // The outputs by folder, in the order of the files.
    std::vector<std::string> folders;
    for (const std::string& o : summary.outputs)
        if (std::find(folders.begin(), folders.end(), GetPathFolder(o)) == folders.end())
            folders.push_back(GetPathFolder(o));
    for (const std::string& folder : folders) {
        text += "\r\nWritten in " + folder + ":\r\n";
        for (const std::string& o : summary.outputs)
            if (GetPathFolder(o) == folder) text += "\t" + GetPathFileName(o) + "\r\n";
    }
    const auto list = [&text](const char* heading, const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        text += std::string("\r\n") + heading + ":\r\n";
        for (const std::string& p : paths) text += "\t" + p + "\r\n";
    };
    list("Failed, nothing written for them (see below)", summary.failures);
    list(summary.cancelled ? "Not processed (cancelled, or their outputs exist and were kept)"
                           : "Not processed (their outputs exist and were kept)",
         summary.notDone);
    if (!problems.empty()) text += "\r\nProcess errors:\r\n" + problems;
    return text;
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
    // What batches killed part way left beside these outputs goes first.
    RemoveLeftOverWorkFolders(outputs);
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

    // How each file ended: 0 not worked on, 1 written, 2 failed.
    std::vector<int> outcome(paths.size(), 0);
    const auto note = [&](std::size_t i, bool written) {
        outcome[i] = written ? 1 : 2;
        ++(written ? summary.written : summary.failed);
    };
    const char* const kNoWorkFolderText =
        "No working file could be made beside the output; nothing was written for this file.";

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
            cMultiBatchFile f{paths[i], outputs[i], MakeMultiBatchWorkFolder(outputs[i]), {}};
            if (f.folder.empty()) {
                MultiBatchProblem(paths[i], kMultiBatchTitle, kNoWorkFolderText);
                note(i, false);
                continue;
            }
            f.work = CombinePath(f.folder, GetPathFileName(outputs[i]));
            bool ok = false;
            try {
                std::vector<std::string> said;
                bool chained = false;
                {
                    CMultiBatchChainHostScope host(said);
                    chained = RunMultiBatchChain(chain, f, fileProgress, said);
                }
                ok = chained && PlaceMultiBatchOutput(f);
            } catch (const COperationAborted&) {
                RemoveMultiBatchWorkFolder(f.folder);
                throw;
            }
            note(i, ok);
            RemoveMultiBatchWorkFolder(f.folder);
        }
        if (fileProgress.StopRequested()) summary.cancelled = true;
    } else {
        // Several files at once: each worker takes the next file, works it in its private folder with
        // its own copy of the entries, and hands it back; this thread puts each completed file in
        // place, shows the progress and hears Cancel, after which no further file is taken. The
        // problems are joined in file order at the end.
        std::vector<cMultiBatchFileJob> jobs(paths.size());
        for (std::size_t i : todo) {
            cMultiBatchFile& f = jobs[i].file;
            f = {paths[i], outputs[i], MakeMultiBatchWorkFolder(outputs[i]), {}};
            if (!f.folder.empty()) f.work = CombinePath(f.folder, GetPathFileName(outputs[i]));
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
                if (!jobs[i].file.folder.empty()) RunMultiBatchJob(entryBytes, writeNewFile, jobs[i]);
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
                if (job.file.folder.empty()) MultiBatchProblem(paths[i], kMultiBatchTitle, kNoWorkFolderText);
                note(i, job.ok && PlaceMultiBatchOutput(job.file));
                if (!job.file.folder.empty()) RemoveMultiBatchWorkFolder(job.file.folder);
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
            if (!placed[i] && !jobs[i].file.folder.empty()) RemoveMultiBatchWorkFolder(jobs[i].file.folder);
        for (std::size_t i : todo) numerics::ProcessErrorText() += jobs[i].problems;
    }
    progress.reset();

    // The end: what was written and where, what failed and why, and what was not worked on.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (outcome[i] == 1)
            summary.outputs.push_back(outputs[i]);
        else if (outcome[i] == 2)
            summary.failures.push_back(paths[i]);
        else
            summary.notDone.push_back(paths[i]);
    }
    const std::string problems = numerics::TakeProcessErrors();
    summary.report = MultiBatchReport(summary, paths.size(), problems);
    Host().ShowReport(problems.empty() ? kMultiBatchTitle : "Process errors", summary.report);
    return summary;
}
