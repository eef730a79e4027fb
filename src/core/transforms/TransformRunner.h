#pragma once
// The transform runner: writes, for every file of a list, the transform's result as a complete new
// native data file and puts it in place of the file's output, reopening what it replaced.
//
// For each file: the document already open on it, or one opened quietly for the run; the routine
// of the settings' row (TransformDispatch.h) writes into a temporary file created exclusively beside
// the output; that file then takes the output's place in one step (the old output stays whole until
// then, and stays as it was when anything fails). QuietOpen and GapsNoticeSuppressed are set for
// the run and restored on every way out.
//
// Output names (TransformOutputPaths): "Write new file" off: the input with its extension replaced by
// ".skmr-dat" (a native input is rewritten); on, in batch mode: the input without its extension
// followed by "_tr.skmr-dat"; on, for one file: the path the user chooses ("Save transformed file
// as ...").
#include <string>
#include <vector>

class CDataDoc;
class CTransformSettings;
class IProgress;

// The output of each input. When two inputs would write the same output (a.abf and a.smr), or an
// output would land on another input of the list, the later one keeps its input's extension in the
// name ("a_smr_tr.skmr-dat", "a_abf.skmr-dat").
std::vector<std::string> TransformOutputPaths(const std::vector<std::string>& inputs, bool writeNewFile, bool batch);

// The files a command works on: with batch set, the files the user picks ("Select ALL Files to
// Process"; none on Cancel); otherwise the document's own path.
std::vector<std::string> GetFilesToProcess(const CDataDoc& doc, bool batch);

// Runs the transform over paths. commandDoc is the document of the command (its view's display
// settings go into the outputs); it may be closed and reopened by the run when its file is an output,
// so the caller must not use it afterwards. Returns the number of outputs written whole (of a
// transform that also detects events, with the events saved; detected in place, the files saved).
int RunTransform(CDataDoc* commandDoc, CTransformSettings& settings, const std::vector<std::string>& paths);

// How a caller that chains several runs (the multi-process batch) drives one.
struct cTransformRunOptions {
    std::vector<std::string> outputs;   // one per path, in place of the names above (none: those names)
    IProgress* progress = nullptr;      // polled for Cancel in place of a progress window of the run's own
    bool showProcessErrors = true;      // a batch run shows what it collected at its end
};
int RunTransform(CDataDoc* commandDoc, CTransformSettings& settings, const std::vector<std::string>& paths,
                 const cTransformRunOptions& options);

// Texts of the runner.
inline constexpr const char* kTempFileErrorText =
    "Unable to open temporary output file for transform. Aborting transform. Please inform author.";
inline constexpr const char* kSaveTransformedTitle = "Save transformed file as ...";
// Shown after a single-file run with "Write new file" off on a recording of a format that is only
// read: the recording's name, the output's name and its folder.
inline constexpr const char* kForeignOutputText =
    "%s is in a format that Skelmora only reads, so the result could not replace it: it was written to "
    "a new file,\n%s\nin the folder\n%s\nIt is open in a window of its own; the recording itself is unchanged.";
inline constexpr const char* kNativeFilter = "Skelmora (*.skmr-dat)|*.skmr-dat||";
