#include "transforms/TransformRunner.h"

#include "app/ProcessErrorReport.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>

#include "app/FileUtils.h"
#include "app/OperationAborted.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "doc/WholeFileReads.h"
#include "formats/FormatRegistry.h"
#include "numerics/ProcessErrors.h"
#include "platform/Document.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformDispatch.h"
#include "transforms/TransformSettings.h"

namespace {

constexpr const char* kNativeExtension = ".skmr-dat";

std::string TransformLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The input's extension without its dot, made safe for a file name ("smr").
std::string TransformExtensionTag(const std::string& input)
{
    std::string ext = GetPathExtension(input);
    if (!ext.empty()) ext.erase(0, 1);
    MakeSafeFileName(ext);
    return ext.empty() ? std::string("x") : ext;
}

void TransformRemoveTemp(const std::string& temp)
{
    try {
        DeleteFileIfExists(temp);
    } catch (const std::exception& e) {
        Host().Trace(std::string("In RunTransform: ") + e.what());
    }
}

// Runs a detection step on doc as a whole-file pass. False when a read of samples failed or the file
// changed meanwhile: the events are then as they were, and one message names the file and the step.
bool RunDetectStep(const STransformDetectStep& step, CDataDoc& doc, CDataDoc* commandDoc, CTransformSettings& settings,
                   bool onOutput, bool opened)
{
    CEventChansSnapshot before(doc);
    try {
        CWholeFileReads reads(doc, opened);
        step.detect(doc, commandDoc, settings, onOutput);
        reads.Check();
    } catch (const CSampleReadError& e) {
        before.Restore(doc);
        Host().MessageBox(StrFormat("%s: the detection in %s failed:\n%s\nThe events found were not kept.",
                                    settings.GetBatchName().c_str(), doc.GetPathName().c_str(), e.what()),
                          MB_ICONSTOP);
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> TransformOutputPaths(const std::vector<std::string>& inputs, bool writeNewFile, bool batch)
{
    std::vector<std::string> outputs;
    std::set<std::string> taken;
    // An output may be its own input, never another input of the list.
    const std::set<std::string> inputSet(inputs.begin(), inputs.end());
    for (const std::string& in : inputs) {
        const std::string stem = RemovePathExtension(in);
        const std::string tail = writeNewFile && batch ? "_tr" + std::string(kNativeExtension) : kNativeExtension;
        std::string out = writeNewFile && batch ? stem + tail : RenamePathExtension(in, kNativeExtension);
        auto clashes = [&](const std::string& o) { return taken.count(o) || (o != in && inputSet.count(o)); };
        if (clashes(out)) {
            const std::string tag = TransformExtensionTag(in);
            out = stem + "_" + tag + tail;
            for (int k = 2; clashes(out); ++k) out = stem + "_" + tag + StrFormat("%d", k) + tail;
        }
        taken.insert(out);
        outputs.push_back(out);
    }
    return outputs;
}

std::vector<std::string> GetFilesToProcess(const CDataDoc& doc, bool batch)
{
    if (!batch) return {doc.GetPathName()};
    return SelectFilesToProcess({});
}

// Puts each sub-file in place as the output's name without extension, its suffix and the native
// extension. Existing files are replaced only after the user agrees, in a batch without a question.
// True when any was put in place.
static bool TransformPlaceSubFiles(const std::string& output, const std::vector<CDataTransform::SSubFile>& subFiles, bool batch)
{
    const std::string stem = RemovePathExtension(output);
    std::vector<std::string> finals;
    std::vector<std::string> existing;
    for (const auto& f : subFiles) {
        finals.push_back(stem + f.suffix + kNativeExtension);
        if (!batch && FileExists(finals.back())) existing.push_back(finals.back());
    }
    bool replaceExisting = true;
    if (!existing.empty())
        replaceExisting = Host().MessageBox(StrFormat("%zu of the sub-files already exist, among them\n%s\n\nDo you want to "
                                                      "replace them?\n(No: those files are left as they are.)",
                                                      existing.size(), existing.front().c_str()),
                                            MB_YESNO | MB_ICONQUESTION) == IDYES;
    bool any = false;
    for (std::size_t i = 0; i < subFiles.size(); ++i) {
        const std::string& target = finals[i];
        const std::string& temp = subFiles[i].tempPath;
        CDataDoc* onTarget = Host().FindOpenDocument(target);
        const bool exists = FileExists(target);
        if (exists && !replaceExisting) {
            TransformRemoveTemp(temp);
            continue;
        }
        if (onTarget && onTarget->IsModified() &&
            Host().MessageBox(StrFormat("%s is open and has changes that are not saved.\nReplacing it with the extracted "
                                        "file loses them. Replace it?",
                                        target.c_str()),
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
            TransformRemoveTemp(temp);
            continue;
        }
        if (!DocShell().ReplaceFileNow(onTarget, target, temp, onTarget != nullptr || !batch)) {
            Host().MessageBox(StrFormat("Couldn't put the extracted file in place of %s. That file is unchanged.",
                                        target.c_str()),
                              MB_ICONSTOP);
            TransformRemoveTemp(temp);
            continue;
        }
        any = true;
    }
    return any;
}

int RunTransform(CDataDoc* commandDoc, CTransformSettings& settings, const std::vector<std::string>& paths)
{
    return RunTransform(commandDoc, settings, paths, cTransformRunOptions{});
}

int RunTransform(CDataDoc* commandDoc, CTransformSettings& settings, const std::vector<std::string>& paths,
                 const cTransformRunOptions& options)
{
    CQuietOpenFlags quiet;   // restored on every way out
    const std::string commandPath = commandDoc ? commandDoc->GetPathName() : std::string();
    if (commandDoc) commandDoc->GetDisplaySettingsFromView();
    const int n = int(paths.size());
    if (n == 0) return 0;
    const bool batch = settings.IsBatchMode() != 0;

    // Outputs, and which of them the user has already agreed to replace.
    std::vector<std::string> outputs;
    std::vector<bool> agreed(std::size_t(n), false);
    if (!options.outputs.empty()) {
        outputs = options.outputs;
        outputs.resize(std::size_t(n));
    } else if (settings.m_WriteNewFile && !batch) {
        FileDialogSpec spec;
        spec.title = kSaveTransformedTitle;
        spec.filter = kNativeFilter;
        spec.defaultExt = "skmr-dat";
        // Proposed beside the file: its name as a batch run names a new file.
        if (!paths.front().empty())
            spec.initialName = GetPathFileName(RemovePathExtension(paths.front())) + "_tr" + kNativeExtension;
        const std::optional<std::string> chosen = Host().ChooseSaveFile(spec);
        if (!chosen || chosen->empty()) return 0;
        // Native data never goes into a file named as another format (it could be the recording).
        std::string out = *chosen;
        if (TransformLower(GetPathExtension(out)) != kNativeExtension) out += kNativeExtension;
        outputs.assign(std::size_t(n), out);
        agreed[0] = out == *chosen;   // the save dialog asked before replacing it
    } else {
        outputs = TransformOutputPaths(paths, settings.m_WriteNewFile != 0, batch);
    }

    // An existing file other than the input itself is replaced only when the user says so; a batch
    // replaces its outputs without a question (it runs unattended, and its notice says so).
    std::vector<bool> skip(std::size_t(n), false);
    std::vector<std::size_t> existing;
    for (std::size_t i = 0; i < std::size_t(n) && !batch; ++i)
        if (!agreed[i] && outputs[i] != paths[i] && FileExists(outputs[i])) existing.push_back(i);
    if (!existing.empty()) {
        const std::string text =
            existing.size() == 1
                ? StrFormat("%s already exists.\nDo you want to replace it?", outputs[existing[0]].c_str())
                : StrFormat("%zu of the output files already exist, among them\n%s\n\nDo you want to replace them?\n"
                            "(No: the files whose output exists are not transformed.)",
                            existing.size(), outputs[existing[0]].c_str());
        const int answer = Host().MessageBox(text, (existing.size() == 1 ? MB_YESNO : MB_YESNOCANCEL) | MB_ICONQUESTION);
        if (answer == IDCANCEL) return 0;
        if (answer != IDYES) {
            if (existing.size() == 1 && n == 1) return 0;
            for (std::size_t i : existing) skip[i] = true;
        }
    }

    std::unique_ptr<IProgress> ownProgress;
    IProgress* progress = options.progress;
    if (batch && !progress) {
        ownProgress = Host().BeginProgress(settings.GetBatchName(), true);
        ownProgress->SetRange(0, n);
        progress = ownProgress.get();
    }
    const CTransformDispatch& dispatch = CTransformDispatch::Instance();
    const STransformDetectStep* detect = dispatch.FindDetectStep(settings);
    int written = 0;
    bool cancelSeen = false;   // while a replacement waited for the disk
    for (int i = 0; i < n; ++i) {
        const std::string& path = paths[std::size_t(i)];
        const std::string& output = outputs[std::size_t(i)];
        bool opened = false;
        CDataDoc* doc = Host().FindOrCreateDocument(path, &opened);
        if (!doc) continue;   // the reader has said why
        settings.SetDoc(doc);
        auto closeIfOpened = [&] {
            if (opened) Host().CloseTempDocument(doc);
            opened = false;
        };
        if (progress) {
            if (ownProgress) {
                progress->SetText(StrFormat("transforming file number = %d", i + 1));
                progress->SetPos(i + 1);
            }
            if (cancelSeen || progress->Cancelled()) {
                closeIfOpened();
                break;
            }
        }
        if (skip[std::size_t(i)]) {
            closeIfOpened();
            continue;
        }

        // Detection in place: nothing to write when the file is its own output.
        if (detect && detect->detectsInPlace && detect->detectsInPlace(settings) && path == output) {
            const bool detected =
                RunDetectStep(*detect, *doc, Host().FindOpenDocument(commandPath), settings, false, opened);
            // Counted once the events found are on disk (the save has said why not).
            if (auto* native = dynamic_cast<CFloatDoc*>(doc); detected && native && native->OnFileSave()) ++written;
            closeIfOpened();
            continue;
        }

        // The temporary file is created exclusively beside the output, so that it is on the same file
        // system and no other program or run can have it.
        // It is named after the output, so that a run killed part way leaves nothing the next run on
        // that output does not remove.
        std::string reason;
        const std::string temp = MakeTempFileNameBeside(output, &reason);
        CFile file;
        CFileException openError;
        if (temp.empty() || !file.Open(temp, CFile::modeReadWrite | CFile::typeBinary, &openError)) {
            if (!temp.empty()) reason = openError.what();
            Host().MessageBox(
                StrFormat("%s\n(%s: %s)", kTempFileErrorText, GetPathFolder(output).c_str(), reason.c_str()),
                MB_ICONSTOP);
            if (!temp.empty()) TransformRemoveTemp(temp);
            closeIfOpened();
            break;
        }
        file.SetWriteBehind(true);   // flushed before it takes the output's place
        bool ok = false;
        std::vector<CDataTransform::SSubFile> subFiles;
        try {
            CDataTransform transform(*doc);
            transform.SetRunnerProgress(progress);
            // A read that fails stops the transform: its output would hold zeros for samples.
            CWholeFileReads reads(*doc, opened);
            ok = dispatch.RunFileRoutine(transform, file, settings);
            if (ok) reads.Check();
            subFiles = transform.GetSubFiles();
            if (ok) file.Flush();   // on the disk before it takes the output's place
            file.Close();
        } catch (const COperationAborted&) {
            file.Abort();
            TransformRemoveTemp(temp);
            closeIfOpened();
            throw;
        } catch (const CTransformCancelled&) {
            // The user stopped it: nothing of this file is kept, and the run ends here.
            file.Abort();
            TransformRemoveTemp(temp);
            closeIfOpened();
            break;
        } catch (const std::exception& e) {
            file.Abort();
            // A batch gathers what went wrong with each file and shows it at its end.
            if (batch)
                numerics::ProcessErrorText() +=
                    GetPathFileName(path) + "\r\n\t" + settings.GetBatchName() + ": " + e.what() + "\r\n";
            else
                Host().MessageBox(StrFormat("%s: the transform of %s failed:\n%s", settings.GetBatchName().c_str(),
                                            path.c_str(), ReasonNothingWritten(e.what(), output).c_str()),
                                  MB_ICONSTOP);
            ok = false;
        }
        if (!ok) {
            TransformRemoveTemp(temp);
            closeIfOpened();
            continue;
        }
        closeIfOpened();
        if (!subFiles.empty()) {
            // The routine wrote files of its own: each takes the output's name with its suffix.
            TransformRemoveTemp(temp);
            written += TransformPlaceSubFiles(output, subFiles, batch) ? 1 : 0;
            continue;
        }

        // A document open on the output is closed for the replacement and opened again afterwards.
        // Unsaved changes of it are lost only when the user agrees; the source's own are in the output.
        CDataDoc* onOutput = Host().FindOpenDocument(output);
        if (onOutput && onOutput != doc && onOutput->IsModified()) {
            const int answer = Host().MessageBox(
                StrFormat("%s is open and has changes that are not saved.\nReplacing it with the transformed file "
                          "loses them. Replace it?",
                          output.c_str()),
                MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES) {
                TransformRemoveTemp(temp);
                continue;
            }
        }
        const bool reopen = onOutput != nullptr || !batch;
        // The replacement waits for the disk (the folder's sync): the run's progress is polled
        // meanwhile, and a Cancel seen then ends the run before the next file.
        bool replaced = false;
        {
            struct SPollGuard {
                std::function<void()> previous;
                ~SPollGuard() { SetFileWaitPoll(std::move(previous)); }
            } guard{SetFileWaitPoll([&] { cancelSeen = cancelSeen || (progress && progress->Cancelled()); })};
            replaced = DocShell().ReplaceFileNow(onOutput, output, temp, reopen);
        }
        if (!replaced) {
            Host().MessageBox(StrFormat("Couldn't put the transformed file in place of %s. That file is unchanged.",
                                        output.c_str()),
                              MB_ICONSTOP);
            TransformRemoveTemp(temp);
            continue;
        }
        ++written;

        if (detect) {
            bool outOpened = false;
            CDataDoc* outDoc = Host().FindOrCreateDocument(output, &outOpened);
            if (outDoc) {
                const bool detected =
                    RunDetectStep(*detect, *outDoc, Host().FindOpenDocument(commandPath), settings, true, outOpened);
                // An output without the events found is not what was asked for (the save has said why).
                if (auto* native = dynamic_cast<CFloatDoc*>(outDoc); !detected || (native && !native->OnFileSave()))
                    --written;
                if (outOpened) Host().CloseTempDocument(outDoc);
            }
        }
        // A result that could not replace its recording (a format only read) went to a file the user
        // did not name: say which and where.
        if (!batch && !settings.m_WriteNewFile && options.outputs.empty() && output != path)
            Host().MessageBox(StrFormat(kForeignOutputText, GetPathFileName(path).c_str(),
                                        GetPathFileName(output).c_str(), GetPathFolder(output).c_str()),
                              MB_ICONINFORMATION);
    }
    // The documents of the run may be gone: point the settings at the command's own, if still open.
    settings.SetDoc(commandPath.empty() ? nullptr : Host().FindOpenDocument(commandPath));
    // What the files' quiet opens reported (signals a reader left out, for instance), together.
    if (batch && options.showProcessErrors) ShowProcessErrors();
    return written;
}
