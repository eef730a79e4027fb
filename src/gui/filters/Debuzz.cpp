/*
 * Runs a dialog that sets up the removal of periodic interference from one trace and shows the
 * sweeps it would average. Edits, buttons and cursor drags change m_Settings; most then go through
 * Changed(), which renews the cycle maximum if asked, then the graph, then the preview.
 * RefreshGraph() collects the sweeps and the vertical scale and may correct the settings;
 * DrawGraph() only reads that result, for the screen and for metafiles alike. The graph widget
 * keeps its drag state in the dialog and writes the limit fractions straight into the settings.
 */
#include "filters/Debuzz.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "kit/SpinButton.h"
#include "platform/Host.h"
#include "transforms/TransformPreview.h"
#include "view/Skelmora.h"

namespace {

// Nearest integer, halves away from zero.
int DebuzzRound(double v) { return int(std::lround(v)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The graph area

CDebuzzGraph::CDebuzzGraph(CDebuzz& dialog) : QWidget(&dialog), m_Dialog(dialog)
{
    setMinimumSize(240, 140);
    // Without tracking, move events arrive only while a button is held, which is all a drag needs.
    setMouseTracking(false);
}

void CDebuzzGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The mouse handlers and CopyGraphMetafile() use this same inset, so pixels and fractions
    // agree: a 240 x 140 widget gives a 237 x 137 area at (1,1). The margin leaves room for the
    // frame.
    m_Dialog.DrawGraph(p, rect().adjusted(1, 1, -2, -2));
    // While dragging, a dotted line follows the mouse; the limits themselves change on release.
    if (m_Dialog.m_Dragging) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(1, m_Dialog.m_DragY, width() - 2, m_Dialog.m_DragY);
    }
}

void CDebuzzGraph::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_Dialog.m_Settings.m_UseLimitCursors) return;
    const QRect r = rect().adjusted(1, 1, -2, -2);
    const int y = e->position().toPoint().y();
    // Fractions count downwards from the top. With the top at 1 and a height of 137, 0.05 puts the
    // upper cursor at 1 + 7 = 8, and a press from 5 to 11 takes hold of it.
    const int upper = r.top() + DebuzzRound(r.height() * double(m_Dialog.m_Settings.m_UpperFraction));
    const int lower = r.top() + DebuzzRound(r.height() * double(m_Dialog.m_Settings.m_LowerFraction));
    // The upper cursor is tested first, so it wins where both are within three pixels.
    if (std::abs(y - upper) <= 3)
        m_Dialog.m_Dragging = 1;
    else if (std::abs(y - lower) <= 3)
        m_Dialog.m_Dragging = 2;
    else
        return;
    m_Dialog.m_DragY = y;
    setCursor(Qt::UpArrowCursor);
    update();
}

void CDebuzzGraph::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_Dialog.m_Dragging) return;
    const QRect r = rect().adjusted(1, 1, -2, -2);
    m_Dialog.m_DragY = std::clamp(e->position().toPoint().y(), r.top(), r.bottom());
    update();
}

void CDebuzzGraph::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_Dialog.m_Dragging || e->button() != Qt::LeftButton) return;
    const QRect r = rect().adjusted(1, 1, -2, -2);
    const int y = std::clamp(e->position().toPoint().y(), r.top(), r.bottom());
    CDebuzzSettings& s = m_Dialog.m_Settings;
    // The last row is top + height - 1, so the fraction stays below 1; for a height of 137 it
    // reaches 136/137. The lower bound of 1 guards the division for a widget without height.
    const float fraction = float(y - r.top()) / float(std::max(1, r.height()));
    (m_Dialog.m_Dragging == 1 ? s.m_UpperFraction : s.m_LowerFraction) = fraction;
    // A cursor dragged past the other one swaps roles with it, so the upper fraction stays the
    // smaller: 0.6 and 0.4 become 0.4 and 0.6.
    if (s.m_UpperFraction > s.m_LowerFraction) std::swap(s.m_UpperFraction, s.m_LowerFraction);
    // The drag ends before RefreshGraph(), which may show a message box; mouse events arriving
    // then find no drag in progress.
    m_Dialog.m_Dragging = 0;
    unsetCursor();
    m_Dialog.RefreshGraph();
    // The preview comes last because RefreshGraph() may still change the settings, for instance by
    // switching the cursors off.
    m_Dialog.UpdatePreview();
}

// ---------------------------------------------------------------------------------------------------
// The dialog

CDebuzz::CDebuzz(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("De-Buzz"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Puts a label in the given column and its edit field in the next one.
    const auto addEdit = [&](int row, int column, const QString& label, int id) {
        auto* edit = new CEditEnter(this);
        edit->SetDlgCtrlID(id);
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    m_pTrace = addEdit(0, 0, QStringLiteral("Trace to process"), 2291);
    m_pTraceSpin = new CSpinButton(m_pTrace);
    m_pNoiseInterval = addEdit(1, 0, QStringLiteral("Noise interval (ms)"), 1169);
    m_pCyclesInAverage = addEdit(2, 0, QStringLiteral("Number of cycles in template average"), 1681);
    m_pCyclesPerAverage = addEdit(3, 0, QStringLiteral("Number noise cycles to de-buzz per avg"), 1168);
    m_pMaxCycles = addEdit(4, 0, QStringLiteral("Max number of noise cycles"), 1682);
    m_pMaxCycles->setReadOnly(true);
    m_p50Hz = new QPushButton(QStringLiteral("50 Hz"), this);
    m_p60Hz = new QPushButton(QStringLiteral("60 Hz"), this);
    grid->addWidget(m_p50Hz, 1, 2);
    grid->addWidget(m_p60Hz, 1, 3);
    m_pUseLimits = new QCheckBox(QStringLiteral("Use draggable limit cursors"), this);
    grid->addWidget(m_pUseLimits, 5, 0, 1, 2);
    layout->addLayout(grid);

    auto* tools = new QHBoxLayout;
    m_pToolBar = new QToolBar(this);
    const char* const names[5] = {"Move up", "Move down", "Increase gain", "Decrease gain", "Autoscale"};
    // The position in names is the command number that OnViewCommand() switches on, so both orders
    // must change together.
    for (int i = 0; i < 5; ++i)
        m_pToolBar->addAction(QString::fromLatin1(names[i]), this, [this, i] { OnViewCommand(i); });
    tools->addWidget(m_pToolBar, 1);
    m_pCopy = new QToolButton(this);
    m_pCopy->setText(QStringLiteral("Copy"));
    m_pCopy->setPopupMode(QToolButton::MenuButtonPopup);
    m_pCopyMenu = new QMenu(m_pCopy);
    const char* const copies[4] = {"Copy metafile", "Save bitmap", "Save metafile", "Copy bitmap"};
    // The position here is likewise the choice number in OnCopyChoice().
    for (int i = 0; i < 4; ++i)
        m_pCopyMenu->addAction(QString::fromLatin1(copies[i]), this, [this, i] { OnCopyChoice(i); });
    m_pCopy->setMenu(m_pCopyMenu);
    tools->addWidget(m_pCopy);
    layout->addLayout(tools);
    m_pGraph = new CDebuzzGraph(*this);
    layout->addWidget(m_pGraph, 1);

    // The transform processes exactly the chosen trace: the base's list follows it, unseen.
    CreateTraceControls(layout, true, QStringLiteral("Trace list"));
    m_pTraceList->hide();
    // The label is found by its text, which must stay equal to the title given to
    // CreateTraceControls() above.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Trace list")) label->hide();
    CreateTransformControls(layout, true);

    // Entries take effect when a field loses the focus, not at each key, so half-typed numbers are
    // not checked.
    connect(m_pTrace, &CEditEnter::KillFocus, this, &CDebuzz::OnTraceKillFocus);
    connect(m_pTraceSpin, &CSpinButton::DeltaPos, this, &CDebuzz::OnTraceSpin);
    connect(m_pNoiseInterval, &CEditEnter::KillFocus, this, &CDebuzz::OnIntervalKillFocus);
    connect(m_pCyclesInAverage, &CEditEnter::KillFocus, this, &CDebuzz::OnCountKillFocus);
    connect(m_pCyclesPerAverage, &CEditEnter::KillFocus, this, &CDebuzz::OnCountKillFocus);
    connect(m_p50Hz, &QPushButton::clicked, this, &CDebuzz::OnBnClicked50Hz);
    connect(m_p60Hz, &QPushButton::clicked, this, &CDebuzz::OnBnClicked60Hz);
    connect(m_pUseLimits, &QCheckBox::clicked, this, &CDebuzz::OnBnClickedUseLimits);
    // A click on the button itself copies the bitmap, choice 3; its arrow opens the menu with all
    // the choices.
    connect(m_pCopy, &QToolButton::clicked, this, [this] { OnCopyChoice(3); });
}

bool CDebuzz::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    AddToolTip(m_pTrace, QStringLiteral("Enter ID of data trace."));
    AddToolTip(m_pTraceSpin, QStringLiteral("Increment or decrement ID of data trace."));
    AddToolTip(m_pNoiseInterval, QStringLiteral("Enter interference cycle period in ms (probably 20 or 16.667) "));
    AddToolTip(m_p50Hz, QStringLiteral("Set interference cycle period for 50 Hz mains."));
    AddToolTip(m_p60Hz, QStringLiteral("Set interference cycle period for 60 Hz mains."));
    AddToolTip(m_pCyclesInAverage, QStringLiteral("Enter number of interference cyces to average to get interference template."));
    AddToolTip(m_pUseLimits, QStringLiteral("Use draggable cursors to set limits for inclusion in interference baseline."));
    AddToolTip(m_pCyclesPerAverage,
               QStringLiteral("Enter number of interference cycles to de-buzz before taking another interference average."));
    AddToolTip(m_pMaxCycles, QStringLiteral("Shows maximum number of interference cycles in episode."));
    AddToolTip(m_pCopy, QStringLiteral("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    CDataDoc* doc = GetDoc();
    if (doc) {
        m_pView = GetActiveSkelmora();
        // A view of another document is dropped. The graph then takes its scale from the samples
        // instead.
        if (m_pView && m_pView->GetDocument() != doc) m_pView = nullptr;
        // The first trace whose axis is selected in the view becomes the starting trace. The view
        // counts from 0, the settings from 1.
        if (m_pView)
            for (int t = 0; t < doc->GetNumTraces(); ++t)
                if (m_pView->IsTraceAxisSelected(t)) {
                    m_Settings.m_Trace = t + 1;
                    break;
                }
        m_Settings.m_Trace = std::clamp(m_Settings.m_Trace, 1, std::max(1, doc->GetNumTraces()));
    }
    LoadPendingConfig();
    // The trace is limited again because the loaded settings may name one that this document does
    // not have. The inner maximum keeps the range valid for a document without traces.
    if (doc) m_Settings.m_Trace = std::clamp(m_Settings.m_Trace, 1, std::max(1, doc->GetNumTraces()));
    m_Settings.m_TraceList = std::to_string(m_Settings.m_Trace);
    // Must precede UpdateData(), whose range checks use the maximum number of cycles.
    if (doc) m_Settings.UpdateMaxCycles(*doc);
    UpdateData(false);
    RefreshGraph();
    return true;
}

void CDebuzz::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    // At least 1, so the ranges below never have an upper bound under their lower one.
    const int maxCycles = std::max(1, m_Settings.m_MaxCycles);
    DDX_Text(pDX, m_pCyclesInAverage, m_Settings.m_CyclesInAverage);
    // With 40 cycles available the range is 1 to 40; with 5000 it is 1 to 100.
    DDV_MinMaxInt(pDX, m_pCyclesInAverage, m_Settings.m_CyclesInAverage, 1, std::min(100, maxCycles));
    DDX_Text(pDX, m_pCyclesPerAverage, m_Settings.m_CyclesPerAverage);
    DDV_MinMaxInt(pDX, m_pCyclesPerAverage, m_Settings.m_CyclesPerAverage, 1, std::min(100000, maxCycles));
    DDX_Text(pDX, m_pNoiseInterval, m_Settings.m_NoiseInterval);
    // As a float, 0.0001 is slightly less than the double of that name, so typing exactly 0.0001
    // is accepted.
    DDV_MinMaxDouble(pDX, m_pNoiseInterval, m_Settings.m_NoiseInterval, double(0.0001f), 1000000.0);
    DDX_Check(pDX, m_pUseLimits, m_Settings.m_UseLimitCursors);
    DDX_Text(pDX, m_pTrace, m_Settings.m_Trace);
    DDV_MinMaxInt(pDX, m_pTrace, m_Settings.m_Trace, 1, GetDoc() ? std::max(1, GetDoc()->GetNumTraces()) : 128);
    // Shown but never read back: the maximum is computed, not entered.
    if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, m_pMaxCycles, m_Settings.m_MaxCycles);
    // The base's list is the chosen trace.
    m_Settings.m_TraceList = std::to_string(m_Settings.m_Trace);
    m_pTraceList->setText(QString::fromStdString(m_Settings.m_TraceList));
}

void CDebuzz::accept()
{
    // A failed check returns before the base class accepts, so the dialog stays open.
    if (!UpdateData(true)) return;
    m_Settings.m_TraceList = std::to_string(m_Settings.m_Trace);
    UpdateData(false);
    CTransformTraceDlg::accept();
}

void CDebuzz::UpdateMaxCycles()
{
    if (GetDoc()) m_Settings.UpdateMaxCycles(*GetDoc());
    UpdateData(false);
}

void CDebuzz::ShowTrace()
{
    // OnTraceSpin() comes here without a data exchange, so the base's list and its hidden field
    // are brought into step by hand.
    m_Settings.m_TraceList = std::to_string(m_Settings.m_Trace);
    m_pTraceList->setText(QString::fromStdString(m_Settings.m_TraceList));
    // Trace numbers start at 1 for the user, at 0 for the view and the preview.
    if (m_pView) m_pView->OnTraceSelected(m_Settings.m_Trace - 1);
    if (m_pPreview) m_pPreview->SetTrace(m_Settings.m_Trace - 1);
}

void CDebuzz::Changed(bool maxCycles)
{
    // Asked for when the trace or the noise interval changed. It comes first because the graph
    // step checks and may lower the cycle count.
    if (maxCycles) UpdateMaxCycles();
    RefreshGraph();
    UpdatePreview();
}

void CDebuzz::OnTraceKillFocus()
{
    // An entry that fails its check ends here, and graph and preview are not renewed.
    if (!UpdateData(true)) return;
    ShowTrace();
    Changed(true);
}

void CDebuzz::OnTraceSpin(int delta)
{
    const int count = GetDoc() ? std::max(1, GetDoc()->GetNumTraces()) : 1;
    const int trace = std::clamp(m_Settings.m_Trace + delta, 1, count);
    // At either end of the range nothing changes, so the sweeps are not collected again: trace 1
    // with a delta of -1 stays 1.
    if (trace == m_Settings.m_Trace) return;
    m_Settings.m_Trace = trace;
    ShowTrace();
    Changed(true);
}

void CDebuzz::OnIntervalKillFocus()
{
    if (!UpdateData(true)) return;
    Changed(true);
}

void CDebuzz::OnCountKillFocus()
{
    if (!UpdateData(true)) return;
    Changed(false);
}

void CDebuzz::OnBnClicked50Hz()
{
    // One cycle of 50 Hz lasts 1000 / 50 = 20 ms. The field itself is updated by the
    // UpdateData(false) inside UpdateMaxCycles().
    m_Settings.m_NoiseInterval = 20.0;
    Changed(true);
}

void CDebuzz::OnBnClicked60Hz()
{
    // One cycle of 60 Hz, about 16.667 ms.
    m_Settings.m_NoiseInterval = 1000.0 / 60.0;
    Changed(true);
}

void CDebuzz::OnBnClickedUseLimits()
{
    // Read directly from the box, so an invalid number in another field does not block the switch.
    m_Settings.m_UseLimitCursors = m_pUseLimits->isChecked() ? 1 : 0;
    Changed(false);
}

void CDebuzz::OnViewCommand(int which)
{
    if (m_pView) {
        switch (which) {
        case 0: m_pView->OnTraceMoveUp(); break;
        case 1: m_pView->OnTraceMoveDown(); break;
        case 2: m_pView->OnTraceIncreaseGain(); break;
        case 3: m_pView->OnTraceDecreaseGain(); break;
        default: m_pView->OnTraceAutoscale(); break;
        }
    }
    // The view's axis range sets the graph's scale and turns the cursor fractions into limits, so
    // both are worked out again after a move or a gain change.
    Changed(false);
}

void CDebuzz::RefreshGraph()
{
    CDataDoc* doc = GetDoc();
    if (!doc || doc->GetNumTraces() <= 0) return;
    const int t = std::clamp(m_Settings.m_Trace - 1, 0, doc->GetNumTraces() - 1);
    CDebuzzSettings& s = m_Settings;
    // A round that corrects a setting is followed by another with the new value. Three suffice for
    // the longest chain: the first removes the cursors, the second lowers the cycle count, the
    // third collects with both changes.
    for (int round = 0; round < 3; ++round) {
        double top = 1.0, bottom = -1.0;
        if (m_pView) {
            top = m_pView->GetTraceAxisMax(t);
            bottom = m_pView->GetTraceAxisMin(t);
        } else {
            // Without a view the whole trace's range stands for the axis.
            doc->SetReadPosition(0);
            const int n = doc->GetNumSamples(t);
            std::vector<float> v(std::size_t(std::max(0, n)));
            if (n > 0) doc->GetNextSamples(t, n, v.data());
            if (!v.empty()) {
                const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
                top = *hi;
                bottom = *lo;
            }
        }
        // A flat trace would give an empty range, and DrawGraph() divides by it; it is widened to
        // one unit.
        if (!(top > bottom)) top = bottom + 1.0;
        // A fifteenth of the range is added at each end: -75 to 75 becomes -85 to 85.
        const double margin = (top - bottom) / 15.0;
        m_Top = top + margin;
        m_Bottom = bottom - margin;
        const bool limits = s.m_UseLimitCursors != 0;
        if (limits) {
            // Turns the cursor position into a trace value. For a scale of -85 to 85, the fraction
            // 0.05 gives 85 - 170 * 0.05 = 76.5, and 0.95 gives -76.5.
            s.m_UpperLimit = float(m_Top - (m_Top - m_Bottom) * double(s.m_UpperFraction));
            s.m_LowerLimit = float(m_Top - (m_Top - m_Bottom) * double(s.m_LowerFraction));
        }
        m_Sweeps = CollectDebuzzSweeps(*doc, t, s, limits, s.m_UpperLimit, s.m_LowerLimit);
        if (limits && (m_Sweeps.first > s.m_UpperLimit || m_Sweeps.first < s.m_LowerLimit)) {
            Host().MessageBox("All sweeps will be outside cursor limits. Suggest reduce gain until most sweeps are fully "
                              "within the trace window. Removing limit cursors.",
                              MB_ICONEXCLAMATION);
        } else if (m_Sweeps.numAccepted < std::max(1, s.m_CyclesInAverage) && !m_Sweeps.sweeps.empty()) {
            if (!limits) {
                // Lowered to what the recording holds (never below one cycle).
                s.m_CyclesInAverage = std::max(1, m_Sweeps.numAccepted);
                Host().MessageBox("Unable to read requested number of sweeps. Reducing.", MB_ICONEXCLAMATION);
                UpdateData(false);
                // Collects again with the lowered count and skips the cursor reset below, which
                // belongs to the two cases with cursors on.
                continue;
            }
            Host().MessageBox("There are a large number of rejected sweeps in the average. Suggest reduce gain until most "
                              "sweeps are fully within the trace window. Removing limit cursors.",
                              MB_ICONEXCLAMATION);
        } else {
            // Nothing to correct. With the cursors off, a result without any sweeps also ends
            // here, as lowering the count could not help.
            break;
        }
        // Both cursor warnings lead here. The cursors go off and return to 5% and 95% of the
        // height, and the next round collects without limits.
        s.m_UseLimitCursors = 0;
        s.m_UpperFraction = 0.05f;
        s.m_LowerFraction = 0.95f;
        UpdateData(false);
    }
    if (m_pGraph) m_pGraph->update();
}

void CDebuzz::DrawGraph(QPainter& p, const QRect& rect) const
{
    p.save();
    p.setPen(Qt::black);
    // The frame lies one pixel outside rect on each side, so neither the background fill nor the
    // clipped curves cover it.
    p.drawRect(rect.adjusted(-1, -1, 0, 0));
    p.fillRect(rect, m_pView ? m_pView->GetBackBrush() : QBrush(Qt::white));
    p.setClipRect(rect);
    const double span = m_Top - m_Bottom;
    // Larger values lie higher up. With the scale -85 to 85 in a 137-pixel area whose bottom is
    // 137, the value 0 gives 68.5, rounded to 69, and lands at 68.
    const auto y = [&](double v) { return rect.bottom() - DebuzzRound((v - m_Bottom) * rect.height() / span); };
    const int L = m_Sweeps.length;
    // The first sample falls on the left edge and the last a full width further. The lower bound
    // of 1 prevents a division by zero for a sweep of one sample.
    const auto x = [&](int j) { return rect.left() + DebuzzRound(double(j) * rect.width() / std::max(1, L - 1)); };
    // The blue limit lines are drawn first, so the sweeps pass over them.
    if (m_Settings.m_UseLimitCursors) {
        p.setPen(QPen(QColor(0, 0, 255), 1));
        p.drawLine(rect.left(), y(m_Settings.m_UpperLimit), rect.right(), y(m_Settings.m_UpperLimit));
        p.drawLine(rect.left(), y(m_Settings.m_LowerLimit), rect.right(), y(m_Settings.m_LowerLimit));
    }
    const auto drawLine = [&](const std::vector<float>& v) {
        QPolygon line;
        for (std::size_t j = 0; j < v.size(); ++j) line << QPoint(x(int(j)), y(v[j]));
        p.drawPolyline(line);
    };
    for (std::size_t i = 0; i < m_Sweeps.sweeps.size(); ++i) {
        // Accepted sweeps are grey, rejected ones green.
        p.setPen(QPen(m_Sweeps.accepted[i] ? QColor(128, 128, 128) : QColor(0, 255, 0), 1));
        drawLine(m_Sweeps.sweeps[i]);
    }
    // The average goes on top in red, with a magenta level line at m_Sweeps.first, the value that
    // RefreshGraph() compares with the limits.
    if (!m_Sweeps.average.empty()) {
        p.setPen(QPen(QColor(255, 0, 0), 2));
        drawLine(m_Sweeps.average);
        p.setPen(QPen(QColor(255, 0, 255), 2));
        p.drawLine(rect.left(), y(m_Sweeps.first), rect.right(), y(m_Sweeps.first));
    }
    p.restore();
}

QImage CDebuzz::GrabGraph() const { return m_pGraph->grab().toImage(); }

void CDebuzz::CopyGraphMetafile(const QString& path)
{
    const QSize size = m_pGraph->size();
    // The area is the one paintEvent() uses: (1,1) and three less than the widget each way. It
    // draws through DrawGraph(), so the dotted drag line is left out.
    const auto paint = [this, size](QPainter& p) { DrawGraph(p, QRect(QPoint(1, 1), size - QSize(3, 3))); };
    // An empty path stands for the clipboard.
    if (path.isEmpty())
        CopyPictureToClipboard(size, paint);
    else
        WritePictureFile(EPictureFormat::Emf, path, size, paint);
}

void CDebuzz::OnCopyChoice(int choice)
{
    try {
        switch (choice) {
        case 0: CopyGraphMetafile({}); break;
        case 1: SaveImageAsPng(GrabGraph(), "Save graph image"); break;
        case 2: {
            FileDialogSpec spec;
            spec.filter = "enhanced metafile (*.emf)|*.emf||";
            spec.defaultExt = "emf";
            spec.initialName = "Image";
            const auto path = Host().ChooseSaveFile(spec);
            // An empty name must not get through, since CopyGraphMetafile() would take it as a
            // request for the clipboard. After a cancel nothing is written.
            if (path && !path->empty()) CopyGraphMetafile(QString::fromStdString(*path));
            break;
        }
        default: CopyImageToClipboard(GrabGraph()); break;
        }
    } catch (const CPictureExportError& e) {
        // Export failures carry a text meant for the user, so it is shown as it stands and the
        // dialog stays usable.
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
    }
}
