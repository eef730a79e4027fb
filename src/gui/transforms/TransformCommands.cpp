// The commands of the trace transforms (pattern T: the dialog runs, then the transform runner writes
// the result) and the equation calculator: one row per command with its enabling rule, handler and,
// where needed, an update handler (see commands/CommandTable.h). A row without a handler shows its
// items disabled until its command is built.
#include "transforms/TransformCommands.h"

#include <array>
#include <cstdint>
#include <vector>

#include <QAction>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/TracePaste.h"
#include "kit/ClipboardData.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/AvgTraces.h"
#include "transforms/AvgTracesColour.h"
#include "transforms/ChangeTimebase.h"
#include "transforms/ConcatGaps.h"
#include "transforms/NewFileFromAverage.h"
#include "transforms/NewFileFromClipboard.h"
#include "transforms/EventOnlyActive.h"
#include "transforms/FileNewAvg.h"
#include "transforms/FilePasteNewSparse.h"
#include "transforms/FileAppend.h"
#include "transforms/Interpolate.h"
#include "transforms/InterpolateGen.h"
#include "transforms/MakeEventData.h"
#include "transforms/NewFileUser.h"
#include "transforms/NewTrace.h"
#include "transforms/PasteSparseTrace.h"
#include "transforms/PasteTrace.h"
#include "transforms/Reduce.h"
#include "transforms/SelectEventAnal.h"
#include "transforms/SetValueWithinEvents.h"
#include "transforms/Shorten.h"
#include "transforms/SubtractTrace.h"
#include "transforms/TraceAlign.h"
#include "transforms/TraceDelete.h"
#include "transforms/TraceImport.h"
#include "view/Skelmora.h"
#include "transforms/EqnTest.h"
#include "transforms/TraceTimeshift.h"
#include "transforms/TransformRun.h"

namespace {

// Pattern T for the dialog class D.
template <class D> void RunTransformDialogCommand(SCommandContext& c)
{
    // The settings are a member of the dialog, so the dialog must live until the runner has
    // finished with them. D needs a constructor that takes just the parent; a dialog needing more
    // arguments is built by its own handler.
    D dialog(c.host.MainWindow());
    RunTransformCommand(c.Doc(), dialog);
}

// Edit > Paste > Paste trace > Contiguous: the clipboard's numbers checked (a title line taken as
// the label, the count against the trace length), then the dialog and the runner.
void OnPasteTraceContiguous(SCommandContext& c)
{
    QString text;
    // On failure text holds the message to show instead of clipboard contents. The sparse commands
    // ignore it and use a fixed wording.
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox(text.toStdString(), MB_OK);
        return;
    }
    cContiguousPaste paste;
    // A false result ends the command here without a further message, before the dialog is built.
    if (!PrepareContiguousPaste(c.Doc(), text.toStdString(), paste)) return;
    CPasteTrace dialog(c.host.MainWindow());
    // Only the title-line finding is passed on to the dialog; without a title line the setting
    // keeps its initial value. It is set before the runner starts so that the dialog opens with
    // it.
    if (paste.m_TitleLine) dialog.m_Settings.m_FirstLineIsLabel = 1;
    RunTransformCommand(c.Doc(), dialog);
}

// Edit > Paste > Paste trace > Sparse data: the (time, value) rows read and checked, then the dialog
// and the runner.
void OnPasteTraceSparse(SCommandContext& c)
{
    QString text;
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox("Unable to read text from clipboard.", MB_ICONSTOP);
        return;
    }
    cSparsePaste paste;
    // The rows are parsed before the dialog exists, so text that cannot be used ends the command
    // without opening it.
    if (!PrepareSparsePaste(c.Doc(), text.toStdString(), DecimalSeparator, paste)) return;
    CPasteSparseTrace dialog(c.host.MainWindow());
    CPasteSparseTraceSettings& s = dialog.m_Settings;
    // The runner receives just the document and the dialog, so whatever the transform needs from
    // the parsed rows has to be copied into the settings first, together with the document's
    // sample interval.
    s.m_SampleInterval = c.Doc().GetSampleInterval();
    s.m_ClipboardText = paste.m_Text;
    s.m_Label = paste.m_TraceLabel;
    s.m_Positions = paste.m_Positions;
    s.m_Values = paste.m_Values;
    RunTransformCommand(c.Doc(), dialog);
}

// File > New > From clipboard > Contiguous data: the private block holding a whole native file
// when the clipboard has one, else tab-separated columns of text.
void OnNewFromClipboardContiguous(SCommandContext&)
{
    const QString blockType = QStringLiteral("application/x-") + QString::fromLatin1(kNativeFileClipboardFormat);
    // The private block takes precedence over text. Once it is found, a failure to fetch or unpack
    // it ends the command; there is no fall back to the text columns.
    if (ClipboardHasBlock(blockType)) {
        QByteArray bytes;
        if (!GetClipboardBlock(blockType, bytes)) {
            Host().MessageBox("Unable to get Clipboard data.", MB_OK);
            return;
        }
        std::vector<std::uint8_t> payload;
        // The raw block is not itself the file: the image is taken out of it into payload. A
        // refusal here comes before any new file has been created.
        if (!ExtractClipboardFileImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), payload)) return;
        // The image is written byte for byte. The callback holds payload by reference, so it has
        // to run before this function returns; the same goes for the other callbacks below.
        CreateAndOpenNewDataFile([&payload](CFile& file) {
            file.Write(payload.data(), payload.size());
            return true;
        });
        return;
    }
    QString text;
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox(text.toStdString(), MB_ICONSTOP);
        return;
    }
    NewFileFromContiguousText(text.toStdString());
}

// File > New > From clipboard > Sparse data: (time, value, value ...) rows resampled on a regular grid.
void OnNewFromClipboardSparse(SCommandContext& c)
{
    QString text;
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox("Unable to read text from clipboard.", MB_ICONSTOP);
        return;
    }
    SSparseNewFileData data;
    if (!ParseSparseNewFileText(text.toStdString(), DecimalSeparator, data)) return;
    // The dialog is built from the parsed rows, and the writer below uses the same rows with the
    // settings chosen in it. Leaving the dialog by anything but OK creates no file.
    CFilePasteNewSparse dialog(data, c.host.MainWindow());
    if (dialog.DoModal() != IDOK) return;
    const SSparseNewFileSettings settings = dialog.m_Settings;
    CreateAndOpenNewDataFile([&](CFile& file) {
        WriteSparseNewFile(file, data, settings);
        return true;
    });
}

// File > New > User-defined: one trace from an equation of time, or an event-only file.
void OnNewUserDefined(SCommandContext& c)
{
    CNewFileUser dialog(c.host.MainWindow());
    if (dialog.DoModal() != IDOK) return;
    const SUserDefinedNewFile settings = dialog.m_Settings;
    // The writer's own result is returned, so it can report failure; the sparse and average
    // callbacks return true once their writer is done.
    CreateAndOpenNewDataFile([&settings](CFile& file) { return WriteUserDefinedNewFile(file, settings); });
}

// File > New > From average: chosen traces averaged over chosen open documents.
void OnNewFromAverage(SCommandContext& c)
{
    CFileNewAvg dialog(c.host.MainWindow());
    if (dialog.DoModal() != IDOK) return;
    std::vector<CDataDoc*> docs;
    // The selection holds row numbers, which index m_OpenDocs: rows 0 and 2 selected give the
    // first and third open documents. With no selection docs stays empty and is left for
    // PrepareAverageNewFile to judge.
    for (int row : dialog.m_Selected) docs.push_back(dialog.m_OpenDocs[std::size_t(row)]);
    // One slot for each of the 128 traces a document may have; the braces clear them all before
    // the preparation step.
    std::array<int, 128> flags{};
    int count = 0;
    // Checked before CreateAndOpenNewDataFile is called, so a refused choice leaves no new file
    // behind.
    if (!PrepareAverageNewFile(docs, dialog.m_Traces, flags, count)) return;
    const std::string comment = dialog.m_Comment;
    CreateAndOpenNewDataFile([&](CFile& file) {
        WriteAverageNewFile(file, docs, flags, comment);
        return true;
    });
}

}  // namespace

// The rule in a row covers the general condition for its command. Where a command needs something
// more specific, its handler tests that first and explains the refusal in a message, so the dialog
// is not opened for a job that cannot be done.
void RegisterTransformCommands(CCommandTable& table)
{
    using R = ECommandRule;
    // A braced row gives the id, the rule, the handler and, if needed, an update handler that sets
    // the state of the menu action. SCommand is written out where a window rule has to be chained
    // on with Window.
    table.Add({
        {ID_TRANSFORM_TRACE_ARITHMETIC, R::Document, RunTransformDialogCommand<CArbitraryArith>},
        {ID_TRANSFORM_TIMESHIFT, R::Document, RunTransformDialogCommand<CTraceTimeshift>},
        // The external-data windows: one at a time, the command greyed while it is open.
        SCommand(ID_EXT_EQUATION_CALCULATOR, R::Always,
                 [](SCommandContext& c) { c.OpenWindow([] { return new CEqnTest; }); })
            .Window(kEqnTest, EWindowRule::DisabledWhileOpen),
        SCommand(ID_EXT_INTERPOLATE, R::Always,
                 [](SCommandContext& c) { c.OpenWindow([] { return new CInterpolateGen; }); })
            .Window(kInterpolateGen, EWindowRule::DisabledWhileOpen),
        {ID_FILE_CONCAT_GAPS, R::GapsData,
         [](SCommandContext& c) {
             // The episode markers need an event channel of their own, and -1 means that none is
             // free. The user has to delete one first, so the command stops before the dialog.
             if (c.Doc().EventChans().GetFirstFreeEventChan() == -1) {
                 Host().MessageBox("There are no empty event channels in which to write episode markers. Delete an "
                                   "event channel and try again.",
                                   MB_ICONEXCLAMATION);
                 return;
             }
             RunTransformDialogCommand<CConcatGaps>(c);
         }},
        {ID_FILE_APPEND, R::Document, RunTransformDialogCommand<CFileAppend>},
        {ID_FILE_EXTRACT_SUBFILES, R::Document, RunTransformDialogCommand<CShorten>},
        {ID_TRANSFORM_REDUCE_FREQUENCY, R::Document, RunTransformDialogCommand<CReduce>},
        {ID_TRANSFORM_INCREASE_FREQUENCY, R::Document, RunTransformDialogCommand<CInterpolate>},
        {ID_TRANSFORM_CHANGE_TIMEBASE, R::Document, RunTransformDialogCommand<CChangeTimebase>},
        {ID_TRANSFORM_DELETE_TRACE, R::TracesGt1, RunTransformDialogCommand<CTraceDelete>},
        {ID_TRANSFORM_IMPORT_TRACE, R::TracesLt128,
         [](SCommandContext& c) {
             // The same search fills the dialog's list, so passing this test means that the dialog
             // has at least one file to offer. FindCandidates is static and can be asked before a
             // dialog exists.
             if (CTraceImport::FindCandidates(&c.Doc()).empty()) {
                 Host().MessageBox("There are no compatible files currently open in the main display.\nMake sure the "
                                   "source file for trace addition is open and has the same sample rate as this "
                                   "file.\nAbandoning.",
                                   MB_ICONEXCLAMATION);
                 return;
             }
             RunTransformDialogCommand<CTraceImport>(c);
         }},
        {ID_TRANSFORM_SUBTRACT_TRACE, R::TracesGt1, RunTransformDialogCommand<CSubtractTrace>},
        {ID_TRANSFORM_AVERAGE_TRACES, R::TracesGt1, RunTransformDialogCommand<CAvgTraces>},
        {ID_TRANSFORM_AVERAGE_TRACES_COLOUR, R::TracesGt1, RunTransformDialogCommand<CAvgTracesColour>},
        {ID_TRANSFORM_ALIGN_BASELINES, R::TracesGt1,
         [](SCommandContext& c) {
             // The cast gives null when there is no active main view or it is of another class, so
             // the command has to accept a null view. It does not go through the template because
             // aligning can also move the view's axes without running a transform.
             RunTraceAlignCommand(c.Doc(), dynamic_cast<CSkelmora*>(c.host.ActiveMainView()), c.host.MainWindow());
         }},
        {ID_TRANSFORM_SET_VALUE_IN_EVENTS, R::Events,
         [](SCommandContext& c) {
             // This dialog also takes the view, so the template cannot build it. The view is null
             // when the active one is not a CSkelmora.
             CSetValueWithinEvents dialog(c.host.MainWindow(), dynamic_cast<CSkelmora*>(c.host.ActiveMainView()));
             RunTransformCommand(c.Doc(), dialog);
         }},
        {ID_EVENT_ANALYSIS_TO_DATA, R::Events,
         [](SCommandContext& c) {
             // The row's rule is about events, not the number of traces, so the limit is tested
             // here: a document with 127 traces passes, one with 128 is refused.
             if (c.Doc().GetNumTraces() >= 128) {
                 Host().MessageBox("You cannot have more than 128 data channels", MB_ICONEXCLAMATION);
                 return;
             }
             RunTransformDialogCommand<CSelectEventAnal>(c);
         }},
        {ID_TRANSFORM_EVENTS_TO_DATA, R::Events,
         [](SCommandContext& c) {
             // The same limit as for the event analysis: the result needs a free data channel, so
             // 128 existing traces stop the command before its dialog.
             if (c.Doc().GetNumTraces() >= 128) {
                 Host().MessageBox("You cannot have more than 128 data channels", MB_ICONEXCLAMATION);
                 return;
             }
             RunTransformDialogCommand<CMakeEventData>(c);
         }},
        {ID_TRANSFORM_NEW_TRACE, R::TracesLt128, RunTransformDialogCommand<CNewTrace>},
        {ID_EDIT_PASTE_TRACE_CONTIGUOUS, R::PasteText, OnPasteTraceContiguous},
        {ID_NEW_CLIPBOARD_CONTIGUOUS, R::Always, OnNewFromClipboardContiguous},
        {ID_NEW_USER_DEFINED, R::Always, OnNewUserDefined},
        {ID_NEW_FROM_AVERAGE, R::Always, OnNewFromAverage},
        {ID_NEW_CLIPBOARD_SPARSE, R::Always, OnNewFromClipboardSparse,
         [](SCommandContext&, QAction& action) { action.setEnabled(ClipboardHasText()); }},
        {ID_EDIT_PASTE_TRACE_SPARSE, R::PasteText, OnPasteTraceSparse},
        {ID_TRANSFORM_EVENT_DATA_ACTIVE, R::Events, RunTransformDialogCommand<CEventOnlyActive>},
    });
}
