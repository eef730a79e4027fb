// The spike-shape dialog's drawing, mouse, copy menus, results, events and settings files.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "export/PictureExport.h"
#include "graphs/DrawScope.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "sorting/SpikeShapeAnal.h"
#include "sorting/SpikeShapeOutput.h"

namespace {
using SS = CSpikeShapeAnalSettings;
const char* const kSpikeCfgFilter = "config (*.skmr-cfg)|*.skmr-cfg||";

// Formats in fixed notation, never with an exponent, so -54.26 with one decimal becomes "-54.3".
QString SpikeNumber(float v, int decimals)
{
    return QString::number(double(v), 'f', decimals);
}
}  // namespace

// Draws the bracket as one unbroken line, which goes back over the middle of the first end bar to
// reach the crossbar. With x1 = 10, x2 = 14, y = 5 and h = 1 it runs from (10,4) to (10,6), back
// to (10,5), across to (14,5), then to (14,4) and (14,6). The end bars are therefore 2h tall.
void CSpikeShapeAnal::MakeBracket(float x1, float x2, float y, float h, COLORREF colour)
{
    m_pScope->AddPolyline({{x1, y - h}, {x1, y + h}, {x1, y}, {x2, y}, {x2, y - h}, {x2, y + h}}, colour, 1);
}

// Rebuilds both graphs and the readouts from what m_A already holds; apart from the ReadMeasure
// lookups it computes no analysis, so MeasureSpike has to run first after a change of level. The
// phase plane and its marks are emptied before the check for a spike, whereas the scope and
// readouts are cleared only after it.
void CSpikeShapeAnal::DrawResults()
{
    m_pPhase->RemoveAllSeries();
    m_pPhase->ClearCursors();
    m_MarkX.clear();
    m_MarkY.clear();
    m_MarkColours.clear();
    // The spike must hold Centre() samples on each side of its peak: a centre of 20 needs 41
    // samples, with the peak at index 20. This is what keeps V[P] in range and V.min() from
    // running on an empty array below.
    if (!m_A.HasSpike() || int(m_A.m_Spike.size()) != 2 * m_A.Centre() + 1) return;
    for (CEditEnter* e : m_pReadouts) e->clear();
    m_pScope->ClearAll();
    const std::valarray<float>& V = m_A.m_Spike;
    const int n = int(V.size()), P = m_A.Centre(), m = m_S.m_Multiplier;
    m_pScope->SetNumPoints(n);
    ApplySpikeRange();
    // A twentieth of the scope's vertical range, so that brackets and ticks keep their height on
    // screen whatever the spike's size. A range of -50 to 50 gives 5, and a bracket's end bars
    // then span 10 units.
    const float step = (m_pScope->GetYMax() - m_pScope->GetYMin()) / 20.0f;

    m_PhaseX.assign(std::begin(V), std::end(V));
    m_PhaseY.assign(std::begin(m_A.m_D1), std::end(m_A.m_D1));
    m_pPhase->AddSeriesFloat(m_PhaseX.data(), m_PhaseY.data(), n, nullptr, 0, 1, 0, 2, 1, nullptr, 0, true, false);
    m_pPhase->AddCursor(false, 0.0f, 0xC0C0C0, 0, 1, false, true, false);

    // The raw trace is drawn only when smoothing or a multiplier above 1 can make it differ from
    // the analysed one.
    if ((m_S.m_SmoothWave || m > 1) && m_bShow[0] && m_A.m_Raw.size() > 0) {
        if (m == 1) {
            m_pScope->AddSweep(std::vector<float>(std::begin(m_A.m_Raw), std::end(m_A.m_Raw)), 0x0000FF, 1, 0);
        } else {
            // The scope's x axis counts interpolated points, so raw sample k belongs at k * m:
            // with a multiplier of 4, raw sample 3 stands at x = 12. A plain sweep would squeeze
            // the raw trace into the left part of the graph.
            std::vector<std::pair<float, float>> pts;
            for (std::size_t k = 0; k < m_A.m_Raw.size(); ++k) pts.emplace_back(float(k * std::size_t(m)), m_A.m_Raw[k]);
            m_pScope->AddPolyline(pts, 0x0000FF, 1);
        }
    }
    m_pScope->AddSweep(std::vector<float>(std::begin(V), std::end(V)), 0, 1, 0);
    const float vmin = V.min(), vrange = V.max() - vmin;
    const std::valarray<float>* derivs[3] = {&m_A.m_D1, &m_A.m_D2, &m_A.m_D3};
    // COLORREF keeps red in the low byte, so these are dark red for the first derivative, dark
    // blue for the second and green for the third.
    const COLORREF derivColours[3] = {0x0000C0, 0xC00000, 0x00C000};
    for (int d = 0; d < 3; ++d) {
        if (!m_bShow[d + 1]) continue;
        const std::valarray<float>& D = *derivs[d];
        const float dmin = D.min(), drange = D.max() - dmin;
        // A flat derivative (a refused smoothing leaves zeros) lies along the spike's minimum.
        const float scale = drange > 0.0f ? vrange / drange : 0.0f;
        std::vector<float> scaled(D.size());
        // Maps the derivative's own range onto the spike's, so only its shape can be read off the
        // scope, not its values or its zero. For a spike from -60 to 40 and a derivative from -200
        // to 300 the scale is 0.2, and a derivative of 50 is drawn at 250 * 0.2 - 60 = -10.
        for (std::size_t i = 0; i < D.size(); ++i) scaled[i] = (D[i] - dmin) * scale + vmin;
        m_pScope->AddSweep(scaled, derivColours[d], 1, 0);
    }
    // Collects one phase-plane point, voltage across and slope up. The three vectors grow
    // together, so a point and its colour share an index.
    auto mark = [&](float x, float y, COLORREF c) {
        m_MarkX.push_back(x);
        m_MarkY.push_back(y);
        m_MarkColours.push_back(c);
    };
    const bool* on = m_S.m_Measure;
    const float pk = V[std::size_t(P)];
    if (on[SS::kPeak]) {
        m_pScope->AddSegment(P, P, pk + step, pk - step, m_S.m_Colour[SS::kPeak], 1);
        mark(pk, m_A.m_D1[std::size_t(P)], m_S.m_Colour[SS::kPeak]);
        m_pReadouts[kPeakOut]->setText(SpikeNumber(pk, 1));
    }
    // These ticks depend on their own show box and not on the ticked measures. A negative index
    // means the point was not found and gets no tick.
    if (m_bShow[4])
        for (int i : {m_A.m_RiseStart, m_A.m_Trough})
            if (i >= 0) m_pScope->AddSegment(i, i, V[std::size_t(i)] + 2.0f * step, V[std::size_t(i)], 0, 1);
    if (on[SS::kThreshold]) {
        const auto t = m_A.ReadMeasure(SS::kThreshold);
        if (t.found) {
            MakeBracket(t.start, t.end, t.level, step, m_S.m_Colour[SS::kThreshold]);
            // The mark's height on the phase plane depends on the method. A user slope is itself
            // the height wanted; a user voltage can be crossed between two samples, so the slope
            // is taken at the fractional position; for the other methods the position is cut to a
            // whole index, 12.4 reading m_D1[12].
            float slope;
            if (m_S.m_Method == SS::kUserSlope) slope = m_S.m_UserSlope;
            else if (m_S.m_Method == SS::kUserVoltage) slope = CSpikeShapeAnalysis::ValueAt(m_A.m_D1, t.start);
            else slope = m_A.m_D1[std::size_t(t.start)];
            mark(t.level, slope, m_S.m_Colour[SS::kThreshold]);
            m_pReadouts[kThresholdOut]->setText(SpikeNumber(t.level, 1));
            // Half height and rise time are drawn only inside this branch, so their brackets
            // appear only when the threshold is both ticked and found.
            for (int k : {int(SS::kHalfHeight), int(SS::kRise1090)}) {
                if (!on[k]) continue;
                const auto r = m_A.ReadMeasure(k);
                if (r.found) MakeBracket(r.start, r.end, r.level, step, m_S.m_Colour[k]);
            }
        } else {
            m_pScope->SetBottomTitle(tr("No threshold found"));
        }
    }
    for (int k : {int(SS::kMaxRise), int(SS::kMaxFall)}) {
        if (!on[k]) continue;
        const auto r = m_A.ReadMeasure(k);
        const int at = k == SS::kMaxRise ? m_A.m_MaxRise : m_A.m_MaxFall;
        MakeBracket(r.start, r.end, r.level, step, m_S.m_Colour[k]);
        mark(V[std::size_t(at)], m_A.m_D1[std::size_t(at)], m_S.m_Colour[k]);
        // The readout gives the slope at the steepest point, not the voltage there.
        m_pReadouts[k == SS::kMaxRise ? kMaxRiseOut : kMaxFallOut]->setText(SpikeNumber(m_A.m_D1[std::size_t(at)], 1));
    }
    if (on[SS::kPeakTrough]) {
        if (m_A.m_Trough >= 0) {
            const float tv = V[std::size_t(m_A.m_Trough)];
            // The bracket lies at the trough's level and runs from peak to trough, so its length
            // is the time between them. The readout is the height difference: a peak of 40 and a
            // trough of -15 give 55.0.
            MakeBracket(float(P), float(m_A.m_Trough), tv, step, m_S.m_Colour[SS::kPeakTrough]);
            mark(tv, m_A.m_D1[std::size_t(m_A.m_Trough)], m_S.m_Colour[SS::kPeakTrough]);
            m_pReadouts[kPeakTroughOut]->setText(SpikeNumber(pk - tv, 1));
        } else {
            m_pScope->SetBottomTitle(tr("No post-spike trough found"));
        }
    }
    // The marks go in as a single series once all are collected, because push_back can move a
    // vector's storage and make an earlier data() pointer stale.
    if (!m_MarkX.empty())
        m_pPhase->AddSeriesFloat(m_MarkX.data(), m_MarkY.data(), int(m_MarkX.size()), m_MarkColours.data(), 0, 1, 1, 4, 0,
                                 nullptr, 0, true, false);
    m_pScope->update();
    m_pPhase->update();
}

// Outside its plot area the phase plane blanks its two fields. The scope's time needs the document
// for the sampling interval, so without one its fields are left alone.
void CSpikeShapeAnal::OnGraphMousePos(bool phasePlane, CPoint p)
{
    if (phasePlane) {
        if (m_pPhase->IsInPlotArea(p)) {
            const auto [x, y] = m_pPhase->ClientToData(p);
            m_pMouse[0]->setText(QString::number(x, 'f', 3));
            m_pMouse[1]->setText(QString::number(y, 'f', 3));
        } else {
            m_pMouse[0]->clear();
            m_pMouse[1]->clear();
        }
        return;
    }
    if (!m_pDoc) return;
    const auto [index, value] = m_pScope->PointToData(p.x, p.y);
    // The index counts interpolated points, hence the division: with a multiplier of 4, point 40
    // shows the time of 10 source samples.
    m_pMouse[2]->setText(QString::number(double(m_pDoc->SampleToTimeF(index)) / m_S.m_Multiplier, 'f', 3));
    m_pMouse[3]->setText(QString::number(double(value), 'f', 3));
}

// Takes the clicked point as the threshold level, for the two user methods only. On the phase
// plane the axes give voltage and slope directly; on the scope the height gives the voltage, while
// the slope is looked up in the first derivative at the clicked position.
void CSpikeShapeAnal::OnGraphLButtonDown(bool phasePlane, CPoint p)
{
    if (m_S.m_Method == SS::kMaxD2 || !m_A.HasSpike()) return;
    if (m_S.m_Method != SS::kUserVoltage && m_S.m_Method != SS::kUserSlope) return;
    if (phasePlane) {
        if (!m_pPhase->IsInPlotArea(p)) return;
        const auto [x, y] = m_pPhase->ClientToData(p);
        if (m_S.m_Method == SS::kUserVoltage) m_S.m_UserVoltage = float(x);
        else m_S.m_UserSlope = float(y);
    } else {
        const auto [index, value] = m_pScope->PointToData(p.x, p.y);
        if (m_S.m_Method == SS::kUserVoltage) m_S.m_UserVoltage = value;
        else m_S.m_UserSlope = CSpikeShapeAnalysis::ValueAt(m_A.m_D1, index);
    }
    // The new level must be in m_S before MeasureSpike runs, and DrawResults comes last because it
    // shows what was measured. The spike is measured again without a full RunAnalysis.
    ShowUserLevel();
    UpdateData(false);
    MeasureSpike();
    DrawResults();
}

void CSpikeShapeAnal::OnBnClickedSelUser()
{
    if (!m_A.HasSpike()) {
        AfxMessageBox(tr("Analyse a spike before attempting to set the threshold by clicking on the graph"), MB_ICONWARNING);
        return;
    }
    // The prompt stands where the bottom title does: the title gives way while the click is awaited.
    const QString bottom = m_pScope->BottomTitle();
    m_pScope->SetBottomTitle(QString());
    m_pScope->AddText(tr("Click on desired threshold"), 0xFF0000, 10, 0, false, 0);
    m_pScope->update();
    const auto [x, value] = m_pScope->PickPoint();
    m_pScope->ClearText();
    m_pScope->SetBottomTitle(bottom);
    // An x of -1 means no point to use, and the level stays unchanged. The prompt is already gone
    // and the title restored, so this exit has nothing to undo.
    if (std::fabs(x + 1.0f) < 1e-7f) return;
    // Only the height of the click counts: it is turned into the position where the rise before
    // the peak crosses that height, and the voltage or slope is read there. Clicks left and right
    // of the peak at one height thus give the same level.
    const float i = m_A.RiseCrossing(value);
    // A level below every sample before the peak has no crossing: the level stays as it was.
    if (i >= 0.0f) {
        if (m_S.m_Method == SS::kUserVoltage) m_S.m_UserVoltage = CSpikeShapeAnalysis::ValueAt(m_A.m_Spike, i);
        else m_S.m_UserSlope = CSpikeShapeAnalysis::ValueAt(m_A.m_D1, i);
    }
    ShowUserLevel();
    UpdateData(false);
    MeasureSpike();
    DrawResults();
}

// The fifth show flag, wave inflection, is not passed on: on the scope it adds two ticks and no
// curve.
std::string CSpikeShapeAnal::GraphDataText() const
{
    SSpikeShapeShow show;
    show.raw = m_bShow[0];
    show.d1 = m_bShow[1];
    show.d2 = m_bShow[2];
    show.d3 = m_bShow[3];
    return SpikeShapeGraphDataText(m_A, show);
}

// Entries that the controls refuse stop the command before anything is copied or saved. The phase
// plane goes to the shared graph command, while the scope's commands are carried out here.
void CSpikeShapeAnal::OnCopyGraph(bool phasePlane, int id)
{
    if (!ReadControls()) return;
    if (phasePlane) {
        RunGraphCopyCommand(*m_pPhase, id);
        return;
    }
    // Grabs two pixels more than the widget on the right and bottom, so a 300 by 200 scope gives a
    // 302 by 202 image.
    const QImage image = m_pScope->grab(m_pScope->rect().adjusted(0, 0, 2, 2)).toImage();
    switch (id) {
    case 0:
    case ID_GRAPH_COPY_BITMAP: CopyImageToClipboard(image); break;
    case ID_GRAPH_COPY_METAFILE: m_pScope->CopyAsMetafile(QString()); break;
    case ID_GRAPH_COPY_TEXT: CopyTextToClipboard(QString::fromStdString(GraphDataText())); break;
    case ID_GRAPH_SAVE_BITMAP: SaveImageAsPng(image, "Save graph image"); break;
    case ID_GRAPH_SAVE_METAFILE:
        if (auto path = Host().ChooseSaveFile({"", "enhanced metafile (*.emf)|*.emf||", "emf", "Image"}))
            m_pScope->CopyAsMetafile(QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT:
        if (auto path = Host().ChooseSaveFile({"Save graph data", "text (.txt)|*.txt|all files|*.*||", "txt", ""})) {
            const std::string text = GraphDataText();
            try {
                CAtomicFile file(*path);
                file.Write(text.data(), text.size());
                file.Close();
                // Commit comes last, so an exception from Write or Close goes to the message box
                // without reaching it. A cancelled file choice never gets this far.
                file.Commit();
            } catch (const std::exception& e) {
                AfxMessageBox(QString::fromStdString(e.what()), MB_ICONERROR);
            }
        }
        break;
    default: break;
    }
}

void CSpikeShapeAnal::OnBnClickedList()
{
    if (!m_A.SpikeIsCurrent()) {
        AfxMessageBox(tr("Click Analyse before attempting to List results."), MB_ICONWARNING);
        return;
    }
    if (!ReadControls()) return;
    const std::string table = SpikeShapeResultsTable(m_A);
    if (table.empty()) return;   // the analysis failed and has said why
    Host().ShowReport("Spike Shape Analysis", table);
    // ReadControls may have taken in edits made since the last analysis, so the analysis is run
    // again once the report has been shown.
    RunAnalysis();
}

// The dialog stays open when the controls hold a refused entry or the output channels clash, for
// instance two measures sent to one channel. The clash is checked before any event is written, so
// a refusal leaves the document as it was. With writing off or no document, OK just closes.
void CSpikeShapeAnal::accept()
{
    if (!ReadControls()) return;
    if (m_S.m_WriteEvents && m_pDoc) {
        if (!SpikeShapeOutputChannelsDiffer(m_A)) {
            AfxMessageBox(tr("Output event channels must be different from source and each other"), MB_ICONWARNING);
            return;
        }
        WriteSpikeShapeEvents(m_A, *m_pDoc);
        if (m_pView) m_pView->UpdateEventWindows();
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->UpdateAllViews(0);
    }
    CResizableDlg::accept();
}

void CSpikeShapeAnal::OnBnClickedSave()
{
    if (!ReadControls()) return;
    const auto path = Host().ChooseSaveFile(
        {"Save dialog configuration file", kSpikeCfgFilter, "skmr-cfg", "Spike Shape Analysis configuration"});
    if (!path) return;
    try {
        CAtomicFile file(*path);
        {
            // The archive buffers its output, so it has to be closed, and destroyed at the end of
            // this block, before the file beneath it is closed and committed. Closing the file
            // first would cut off the last buffered bytes.
            CArchive ar(file, CArchive::store, 4096);
            m_S.Serialize(ar);
            ar.Close();
        }
        file.Close();
        file.Commit();
    } catch (const std::exception& e) {
        AfxMessageBox(QString::fromStdString(e.what()), MB_ICONERROR);
    }
}

// A file that does not open, or that Serialize refuses, returns false without a message; only an
// exception shows one.
bool CSpikeShapeAnal::LoadConfigFile(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    try {
        CArchive ar(file, CArchive::load);
        if (!m_S.Serialize(ar)) return false;
    } catch (const std::exception& e) {
        AfxMessageBox(QString::fromStdString(e.what()), MB_ICONERROR);
        return false;
    }
    // The controls must show the loaded settings before anything reads them again, or the next
    // ReadControls would put the old entries back into m_S.
    ShowMembers();
    EnableControls();
    RunAnalysis();
    return true;
}

void CSpikeShapeAnal::OnBnClickedLoad()
{
    const auto files = Host().ChooseOpenFiles({"Load configuration file", kSpikeCfgFilter, "skmr-cfg", ""});
    // The choice may be cancelled or come back empty; of several files only the first is loaded.
    if (files && !files->empty()) LoadConfigFile(files->front());
}

void CSpikeShapeAnal::ApplyPendingConfig()
{
    if (PendingSpikeShapeConfig.empty()) return;
    const std::string path = PendingSpikeShapeConfig;
    // The path is copied and the global emptied before loading, so a file that fails to load is
    // not tried again the next time the dialog opens.
    PendingSpikeShapeConfig.clear();
    LoadConfigFile(path);
}

// Any dragged URL is accepted here; the file's extension is checked only on the drop.
void CSpikeShapeAnal::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CSpikeShapeAnal::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty()) return;
    e->acceptProposedAction();
    // Further files in the same drop are ignored. A URL that is not a local file yields an empty
    // path, which fails the extension test and brings up its warning.
    OnDropFiles(urls.front().toLocalFile());
}

void CSpikeShapeAnal::OnDropFiles(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".skmr-cfg"), Qt::CaseSensitive)) {
        AfxMessageBox(tr("You can only drop a configuration file (.skmr-cfg) onto this dialog."), MB_ICONWARNING);
        return;
    }
    LoadConfigFile(path.toStdString());
}
