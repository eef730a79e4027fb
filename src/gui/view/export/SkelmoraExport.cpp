// CSkelmora's picture, text and vector exports and the display size.
#include "view/export/SkelmoraExport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "kit/MessageBox.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "view/export/GraphicsFileFormat.h"
#include "view/HpglExport.h"
#include "view/Skelmora.h"
#include "view/TextExport.h"
#include "view/VertAxis.h"
#include "view/export/ViewSize.h"

namespace {

// The wait cursor of a command, for as long as the object lives.
class CExportWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; leaving that to
    // the destructor covers early returns and exceptions too.
    CExportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CExportWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Cancelling and an empty path both come back as nullopt, so callers need one test and can rely on
// a path that is not empty.
std::optional<std::string> AskExportFile(const char* filter, const char* ext)
{
    FileDialogSpec spec;
    spec.filter = filter;
    spec.defaultExt = ext;
    auto path = Host().ChooseSaveFile(spec);
    if (!path || path->empty()) return std::nullopt;
    return path;
}

// Runs a write, showing what went wrong when it throws.
template <class F> void RunExport(F&& write)
{
    try {
        // Only exceptions derived from std::exception are caught and shown; others pass on to the
        // caller.
        write();
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_OK | MB_ICONSTOP);
    }
}

// The returned function refers to the view and does not copy it, so it must not be kept beyond the
// view's life.
PaintFunction ViewPainter(CSkelmora& view)
{
    return [&view](QPainter& p) { view.OnDraw(p, true); };
}

} // namespace

// Gathers the view's time window, layout and axis ranges into one value, so the vector and HPGL
// writers are handed this state and not the view itself.
CViewExportState MakeViewExportState(const CSkelmora& view)
{
    CViewExportState s;
    s.startTime = view.GetStartTime();
    s.endTime = view.GetEndTime();
    s.drawArea = view.GetDrawArea();
    s.numTraces = view.GetNumTraces();
    for (int t = 0; t < s.numTraces; ++t) s.traceAxis.push_back(view.GetTraceAxis(t));
    // The axis lists have one entry per trace, hidden axes included, so that an axis number from
    // traceAxis can be used as an index into them.
    for (int p = 0; p < s.numTraces; ++p) {
        s.axisVisible.push_back(view.IsAxisVisible(p) ? 1 : 0);
        const CVertAxis* axis = view.GetAxis(p);
        // A missing axis gets the range 0 to 1, which keeps the lists equally long and the range
        // wider than zero.
        s.axisMin.push_back(axis ? axis->m_Min : 0.0);
        s.axisMax.push_back(axis ? axis->m_Max : 1.0);
    }
    s.numVisibleAxes = view.GetNumVisibleAxes();
    s.axisMargin = view.GetAxisMargin();
    const CViewDisplaySettings display = view.GetViewDisplaySettings();
    s.showMarkers = display.m_bShowMarkers != 0;
    s.showEvents = display.m_bShowEvents != 0;
    return s;
}

// Returns the indices of the visible traces, counted from 0 and in ascending order; the list is
// empty when none is visible.
std::vector<int> ShownTraces(const CSkelmora& view)
{
    std::vector<int> traces;
    for (int t = 0; t < view.GetNumTraces(); ++t)
        if (view.IsTraceVisible(t)) traces.push_back(t);
    return traces;
}

// The image takes the widget's present size, so resizing the view changes the size of the saved or
// copied picture.
QImage ViewPictureImage(CSkelmora& view)
{
    return RenderPictureImage(view.size(), ViewPainter(view));
}

// ---- Hi-def graphics ------------------------------------------------------------------------------

void OnWriteEpsOrSvg(CSkelmora& view)
{
    CGraphicsFileFormat dlg(&view);
    if (dlg.DoModal() != IDOK) return;
    // The format dialog has to come first because the file dialog's specification depends on the
    // format chosen. Cancelling either one ends the command with nothing written.
    const auto path = Host().ChooseSaveFile(VectorFileDialogSpec(dlg.m_Settings.m_Format));
    if (!path || path->empty()) return;
    CExportWaitCursor wait;
    const auto progress = Host().BeginProgress("Writing graphics file", true);
    // The progress object stays owned by this function; the writer only borrows the pointer for
    // the length of the call.
    RunExport([&] { ExportViewVectorFile(*path, *view.GetDocument(), MakeViewExportState(view), dlg.m_Settings, progress.get()); });
}

void OnWriteHpgl(CSkelmora& view)
{
    const auto path = AskExportFile("PLT Files (*.plt)|*.plt||", "plt");
    if (!path) return;
    CExportWaitCursor wait;
    const auto progress = Host().BeginProgress("Writing HPGL file", true);
    // The state is captured inside RunExport, so an exception from collecting it is reported in
    // the same way as one from writing.
    RunExport([&] { ExportViewHpglFile(*path, *view.GetDocument(), MakeViewExportState(view), progress.get()); });
}

void OnWriteMetafile(CSkelmora& view)
{
    const auto path = AskExportFile("enhanced metafile (*.emf)|*.emf||", "emf");
    if (!path) return;
    // The path cannot be empty here, which matters because WriteViewMetafile takes an empty path
    // to mean the clipboard.
    WriteViewMetafile(view, QString::fromStdString(*path));
}

void WriteViewMetafile(CSkelmora& view, const QString& path)
{
    RunExport([&] {
        // Both branches use the same size and painter, so the copied picture and the file show the
        // same drawing.
        if (path.isEmpty()) CopyPictureToClipboard(view.size(), ViewPainter(view));
        else WritePictureFile(EPictureFormat::Emf, path, view.size(), ViewPainter(view));
    });
}

// ---- Pictures, text and the clipboard -------------------------------------------------------------

void OnSaveViewPng(CSkelmora& view)
{
    // Drawing the image is part of the guarded call, so a failure there is shown to the user as
    // well.
    RunExport([&] { SaveImageAsPng(ViewPictureImage(view), "Save view"); });
}

void OnCopyViewBitmap(CSkelmora& view) { CopyImageToClipboard(ViewPictureImage(view)); }

// The empty string selects the clipboard branch of WriteViewMetafile.
void OnCopyViewMetafile(CSkelmora& view) { WriteViewMetafile(view, QString()); }

void OnSaveViewText(CSkelmora& view)
{
    CStdioFile file;
    // Returning here when no file was opened comes before the wait cursor and the progress display
    // are started.
    if (!OpenTextFileForWrite(file, "Save View", {})) return;
    CExportWaitCursor wait;
    const auto progress = Host().BeginProgress("Writing text", true);
    RunExport([&] {
        // The file is closed only when the writer reports success; a false result goes to Abort
        // instead.
        if (WriteViewText(file, *view.GetDocument(), view.GetStartTime(), view.GetEndTime(), ShownTraces(view), progress.get()))
            file.Close();
        else
            file.Abort();
    });
}

void OnEditCopyText(CSkelmora& view)
{
    // Declared outside the inner block so that the text outlives the wait cursor, which is
    // restored before the clipboard is touched.
    std::optional<std::string> text;
    {
        CExportWaitCursor wait;
        text = BuildViewCopyText(*view.GetDocument(), view.GetStartTime(), view.GetEndTime(), ShownTraces(view));
    }
    // Without a result the clipboard keeps what it held.
    if (text) CopyTextToClipboard(QString::fromStdString(*text));
}

// ---- Display size ---------------------------------------------------------------------------------

void OnViewSetSize(CSkelmora& view)
{
    CViewSize dlg(&view);
    // The dialog opens with the present client size in pixels, so OK without a change asks for the
    // same size again and Cancel leaves the view alone.
    dlg.m_HorzPixels = view.GetClientWidth();
    dlg.m_VertPixels = view.GetClientHeight();
    if (dlg.DoModal() != IDOK) return;
    view.SetViewSize(dlg.m_HorzPixels, dlg.m_VertPixels);
}
