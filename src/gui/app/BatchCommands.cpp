// The document's batch commands: Batch > Multi-process batch (the batch dialog, then the batch runner
// over the files the user picks) and File > Load config file (a settings file opens its operation's
// dialog already filled; a batch file opens the batch dialog with its list). Files of both kinds
// dropped on the main frame go the same way.
#include <QString>
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/MultiBatch.h"
#include "app/Shell.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "kit/BatchBaseDlg.h"
#include "platform/Host.h"
#include "registry/MultiBatch.h"
#include "sorting/SpikeShapeAnal.h"

namespace {

// The settings classes a settings file may name, and the command that opens each one's dialog.
struct cConfigCommand {
    const char* className;
    int id;
};

const cConfigCommand kConfigCommands[] = {
    {"CUnitaryTransform", ID_TRANSFORM_UNITARY},
    {"CMultiProcess", ID_TRANSFORM_MULTI_PROCESS},
    {"CArbitraryArith", ID_TRANSFORM_TRACE_ARITHMETIC},
    {"CDebuzz", ID_FILTER_DEBUZZ},
    {"CRemoveLocalDC", ID_FILTER_REMOVE_LOCAL_DC},
    {"CDigitalFIR", ID_FILTER_FIR},
    {"CFilterRCDlg", ID_FILTER_RC},
    {"CGenSmooth", ID_SMOOTH_MOVING_AVERAGE},
    {"CNarrowBandDlg", ID_FILTER_NARROW_BAND},
    {"CWaveletDenoise", ID_FILTER_WAVELET_DENOISE},
    {"CNormalize", ID_NORMALIZE_MIN_MAX_0_1},
    {"CDerivs", ID_TRANSFORM_DERIVATIVE},
    {"CIntegrate", ID_TRANSFORM_INTEGRATE},
    {"CLocalEnergy", ID_TRANSFORM_LOCAL_ENERGY},
    {"CReduce", ID_TRANSFORM_REDUCE_FREQUENCY},
    {"CInterpolate", ID_TRANSFORM_INCREASE_FREQUENCY},
    {"CNewTrace", ID_TRANSFORM_NEW_TRACE},
    {"CTraceDelete", ID_TRANSFORM_DELETE_TRACE},
    {"CAvgTraces", ID_TRANSFORM_AVERAGE_TRACES},
    {"CSetValueWithinEvents", ID_TRANSFORM_SET_VALUE_IN_EVENTS},
    {"CMakeEventData", ID_TRANSFORM_EVENTS_TO_DATA},
    {"CEventOnlyActive", ID_TRANSFORM_EVENT_DATA_ACTIVE},
    {"CShorten", ID_FILE_EXTRACT_SUBFILES},
    {"CConcatGaps", ID_FILE_CONCAT_GAPS},
    {"CTraceTimeshift", ID_TRANSFORM_TIMESHIFT},
    {"CChangeTimebase", ID_TRANSFORM_CHANGE_TIMEBASE},
    {"CSubtractTrace", ID_TRANSFORM_SUBTRACT_TRACE},
    {"CPatternRecognition", ID_LAUNCH_TEMPLATE_RECOGNITION},
    {"CMultiTracePatternRecognition", ID_LAUNCH_MULTI_TRACE_TEMPLATE},
    {"CEventThreshold", ID_EVENT_THRESHOLD},
    {"CEventHillAnalysis", ID_EVENT_HILL_VALLEY},
    {"CEventActivity", ID_EVENT_ACTIVITY_LEVEL},
    {"CEventOsc", ID_EVENT_RHYTHM_IN_DATA},
    {"CEventInsertRandomPointProcess", ID_EVENT_INSERT_POINT_PROCESS},
    {"CEventLogic", ID_EVENT_LOGIC_AND},
    {"CEventValueFilter", ID_EVENT_VALUE_FILTER},
    {"CEventTimeFilter", ID_EVENT_TIME_FILTER},
    {"CEventFreqFilter", ID_EVENT_FREQ_FILTER},
    {"CMakePointProcess", ID_EVENT_MAKE_POINT_PROCESS},
    {"CEventBurstDetect", ID_EVENT_BURST_DETECT},
    {"CEventRhythmDetect", ID_EVENT_RHYTHM_IN_EVENTS},
    {"CEventFromLabel", ID_EVENT_FROM_LABEL_TEXT},
    {"CEventLabelFilter", ID_EVENT_LABEL_FILTER},
    {"CConvertMarkerToEvent", ID_MARKERS_TO_EVENTS},
};

// Runs a batch dialog; on "Do Batch", the batch over the files the user picks.
void RunMultiBatchDialog(CCommandHost& host, const std::string& batchPath)
{
    CMultiBatch dlg(host.MainWindow());
    if (!batchPath.empty()) dlg.SetPendingBatchPath(batchPath);
    if (dlg.DoModal() != IDOK) return;
    const std::vector<std::string> paths = SelectFilesToProcess({});
    if (!paths.empty()) RunMultiBatch(dlg.GetEntrySettings(), paths, dlg.GetWriteNewFile() != 0);
    dlg.DeleteAllEntries();
    host.UpdateCommands();
}

}   // namespace

void OnLoadConfigFile(CCommandTable& table, const std::string& path)
{
    if (GetPathExtension(path) == ".skmr-batch") {
        RunMultiBatchDialog(table.Host(), path);
        return;
    }
    if (!FileExists(path)) return;
    std::string readError;
    const std::string name = ReadSettingsClassName(path, &readError);
    if (!readError.empty()) {   // too short to hold a class name, or a failed read: the archive's report
        Host().MessageBox(readError, MB_ICONEXCLAMATION);
        return;
    }
    if (name == "CSpikeShapeAnal") {
        CDataDoc* doc = table.Host().ActiveDataDoc();
        if (!doc || !doc->HasEvents()) {
            Host().MessageBox(
                "You are attempting to load the Spike Shape Analysis dialog from a configuration file, but "
                "this needs spikes to be marked with events.\nThere are no events in the active data file.",
                MB_ICONSTOP);
            return;
        }
        PendingSpikeShapeConfig = path;
        if (table.IsEnabled(ID_ANALYSE_SPIKE_SHAPE))
            table.Execute(ID_ANALYSE_SPIKE_SHAPE);
        else
            PendingSpikeShapeConfig.clear();
        return;
    }
    for (const cConfigCommand& c : kConfigCommands) {
        if (name != c.className) continue;
        // The command opens its dialog, which loads the file as it initialises. A command that is
        // not available now (its window already open, the document not fit for it) opens nothing, and
        // the path does not linger for another dialog.
        if (!table.IsEnabled(c.id)) {
            Host().MessageBox(StrFormat("The command for the settings in %s cannot run now (its window may already be "
                                        "open, or the active data file does not suit it).",
                                        GetPathFileName(path).c_str()),
                              MB_ICONEXCLAMATION);
            return;
        }
        PendingConfigPath = path;
        table.Execute(c.id);
        PendingConfigPath.clear();
        return;
    }
}

void RegisterBatchCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_BATCH_MULTI_PROCESS, R::Document, [](SCommandContext& c) { RunMultiBatchDialog(c.host, {}); }},
        {ID_FILE_LOAD_CONFIG, R::Document,
         [&table](SCommandContext&) {
             FileDialogSpec spec;
             spec.title = "Load configuration file";
             spec.filter = "config (*.skmr-cfg)|*.skmr-cfg|batch config (*.skmr-batch)|*.skmr-batch||";
             spec.defaultExt = "skmr-cfg";
             const std::optional<std::vector<std::string>> paths = Host().ChooseOpenFiles(spec);
             if (paths && !paths->empty()) OnLoadConfigFile(table, paths->front());
         }},
    });
    if (CShell* shell = CShell::Current())
        shell->m_LoadConfigFile = [&table](CDocument&, const std::string& path) { OnLoadConfigFile(table, path); };
}
