#include "registry/MultiBatch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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

cMultiBatchSummary RunMultiBatch(const std::vector<CBatchBaseSettings*>& entries, const std::vector<std::string>& paths,
                                 bool writeNewFile)
{
    cMultiBatchSummary summary;
    if (entries.empty() || paths.empty()) return summary;
    CQuietOpenFlags quiet;   // restored on every way out
    numerics::ProcessErrorText().clear();
    for (CBatchBaseSettings* e : entries) e->SetBatchMode(1);

    // The first step turns each file into a native one: the first entry when it is a transform, else a
    // copy that leaves the data as they are.
    auto* firstTransform = dynamic_cast<CTransformSettings*>(entries.front());
    CUnitaryTransformSettings copy;
    copy.m_AddMode = 0;
    copy.SetBatchMode(1);
    CTransformSettings& first = firstTransform ? *firstTransform : copy;
    first.m_WriteNewFile = writeNewFile ? 1 : 0;
    const std::size_t rest = firstTransform ? 1 : 0;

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

    std::unique_ptr<IProgress> progress = Host().BeginProgress(kMultiBatchTitle, true);
    progress->SetRange(0, std::int64_t(paths.size()));
    CMultiBatchFileProgress fileProgress(*progress);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (fileProgress.StopRequested() || progress->Cancelled()) {
            summary.cancelled = true;
            break;
        }
        if (skip[i]) continue;
        const std::string& path = paths[i];
        const std::string& output = outputs[i];
        progress->SetText(StrFormat("file %zu of %zu: %s", i + 1, paths.size(), GetPathFileName(path).c_str()));
        progress->SetPos(std::int64_t(i + 1));

        const std::string folder = MakeMultiBatchWorkFolder(output);
        if (folder.empty()) {
            MultiBatchProblem(path, kMultiBatchTitle,
                              "No working file could be made beside the output; nothing was "
                              "written for this file.");
            ++summary.failed;
            continue;
        }
        const std::string work = CombinePath(folder, GetPathFileName(output));
        bool ok = true;
        try {
            cTransformRunOptions options;
            options.outputs = {work};
            options.progress = &fileProgress;
            options.showProcessErrors = false;
            if (RunTransform(nullptr, first, {path}, options) != 1) {
                MultiBatchProblem(path, first.GetBatchName(),
                                  "The file could not be read or the operation refused it; no output was written.");
                ok = false;
            }
            for (std::size_t k = rest; ok && k < entries.size(); ++k) {
                CBatchBaseSettings& op = *entries[k];
                if (auto* transform = dynamic_cast<CTransformSettings*>(&op)) {
                    transform->m_WriteNewFile = 0;   // each result replaces the file
                    options.outputs.clear();
                    if (RunTransform(nullptr, *transform, {work}, options) != 1) {
                        MultiBatchProblem(path, op.GetBatchName(),
                                          "The operation refused the file; no output was written.");
                        ok = false;
                    }
                } else {
                    RunEventOperation(op, {work}, nullptr, CEventOperationTable::Instance(), &fileProgress);
                }
            }
        } catch (const COperationAborted&) {
            RemoveMultiBatchWorkFolder(folder);
            throw;
        } catch (const std::exception& e) {
            MultiBatchProblem(path, kMultiBatchTitle, std::string(e.what()) + " No output was written.");
            ok = false;
        }
        if (ok) {
            CDataDoc* onOutput = Host().FindOpenDocument(output);
            if (DocShell().ReplaceFileNow(onOutput, output, work, onOutput != nullptr)) {
                MoveMultiBatchSideFiles(folder, GetPathFolder(output));
                ++summary.written;
            } else {
                MultiBatchProblem(path, kMultiBatchTitle, "The output could not be put in place; it is unchanged.");
                ok = false;
            }
        }
        if (!ok) ++summary.failed;
        RemoveMultiBatchWorkFolder(folder);
    }
    if (fileProgress.StopRequested()) summary.cancelled = true;
    progress.reset();
    ShowProcessErrors();
    return summary;
}
