// The scope view's averages (kept from one gathering to the next paint), its text copy, "Save avg"
// (the average as a new data file) and "Save Hi-Def" (the lines as EPS or SVG).
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

#include "doc/DataDoc.h"
#include "graphs/PaintArea.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"
#include "scopes/DrawStack.h"
#include "scopes/ScopeSweeps.h"
#include "scopes/ScopeViewColourLayers.h"
#include "view/Skelmora.h"
#include "view/WriteVectorPlot.h"
#include "view/export/GraphicsFileFormat.h"

namespace {

// Works from the sweeps already gathered in m_Sweeps: it averages them per colour group and sends
// them out as text, a data file or vector lines. Averages() keeps one result together with the
// settings it was made from, so later calls with the same sweeps and colours cost nothing. The
// copy and save commands take in pending edits with Exchange() before they use the settings. The
// Hi-Def export has no line drawing of its own: it runs DrawSweeps once with m_pVectorWriter set.
const char* const kDrawStackExportNeedData = "You need some data for this operation!";

}   // namespace

void CDrawStack::OnLayering()
{
    if (!m_pView || !m_pDoc) {
        AfxMessageBox(tr("You need to have a file displayed to set the colour layering."), MB_ICONSTOP, QString(),
                      this);
        return;
    }
    CScopeViewColourLayers dlg(this);
    dlg.m_Colours = m_Sweeps.EventColours();
    dlg.m_LayerColours = m_LayerColours;
    dlg.m_bByEventColour = m_ColourMode == 2;
    dlg.m_Layering = m_Layering;
    if (dlg.DoModal() != IDOK) return;
    m_Layering = dlg.m_Layering;
    // Only layerings 2 and 3 take a colour order from the dialog; with any other choice the
    // earlier list stays as it was. The list is also part of the key in Averages(), so a new order
    // makes the next call regroup the sweeps.
    if (m_Layering == 2 || m_Layering == 3) m_LayerColours = ScopeLayerColoursFromLists(dlg.m_Colours, dlg.m_LayerSel);
    Redraw();
}

const CDrawStack::SScopeAverages& CDrawStack::Averages(bool withPlusMinus)
{
    SScopeAverages& a = m_Averages;
    const int traces = m_Sweeps.NumTraces();
    // A difference in any one of these inputs can change the groups or their sweeps, so everything
    // is dropped. The fresh struct also has plusMinusValid false, which keeps old +/- averages
    // from being paired with new groups.
    if (!a.valid || a.generation != m_Sweeps.Generation() || a.colourMode != m_ColourMode || a.layering != m_Layering ||
        a.layerColours != m_LayerColours) {
        a = SScopeAverages{};
        a.generation = m_Sweeps.Generation();
        a.colourMode = m_ColourMode;
        a.layering = m_Layering;
        a.layerColours = m_LayerColours;
        a.groups = ScopeAverageGroups(m_Sweeps, m_ColourMode, m_Layering, m_LayerColours);
        const std::size_t cells = a.groups.size() * std::size_t(traces);
        a.mean.resize(cells);
        a.sd.resize(cells);
        a.counts.assign(cells, 0);
        for (std::size_t g = 0; g < a.groups.size(); ++g)
            for (int t = 0; t < traces; ++t) {
                // Cells run trace by trace within a group: with 3 traces, group 1 and trace 2 give
                // 1 * 3 + 2 = 5. The same index serves mean, sd, counts and plusMinus.
                const std::size_t c = g * std::size_t(traces) + std::size_t(t);
                a.counts[c] = AverageScopeSweeps(m_Sweeps, t, a.groups[g].sweeps, a.mean[c], a.sd[c]);
            }
        a.valid = true;
    }
    // The +/- averages are worked out at the first call that asks for them and then kept as long
    // as the groups, so calls without them never pay for them.
    if (withPlusMinus && !a.plusMinusValid) {
        a.plusMinus.resize(a.groups.size() * std::size_t(traces));
        for (std::size_t g = 0; g < a.groups.size(); ++g)
            for (int t = 0; t < traces; ++t)
                PlusMinusScopeAverage(m_Sweeps, t, a.groups[g].sweeps,
                                      a.plusMinus[g * std::size_t(traces) + std::size_t(t)]);
        a.plusMinusValid = true;
    }
    return a;
}

QString CDrawStack::CopyTracesAsText()
{
    if (!Exchange() || !m_pView || !m_pDoc || m_nEvents1 <= 0 || !m_Sweeps.HasData()) return {};
    const int parent = m_pDoc->GetEventChanParentTrace(GetChan1());
    if (parent < 0 || parent >= m_Sweeps.NumTraces()) {
        AfxMessageBox(tr("For this operation the event channel needs a parent trace and it doesn't have one."),
                      MB_ICONEXCLAMATION, QString(), this);
        return {};
    }
    if (!m_bAverage) return QString::fromStdString(ScopeSweepsText(m_Sweeps, parent));
    const SScopeAverages& a = Averages(m_bPlusMinusAvg != 0);
    if (a.groups.size() >= 2) {
        AfxMessageBox(
            tr("Skelmora cannot copy separate averages for the different colours. Select 'Colour from Trace'."),
            MB_ICONEXCLAMATION, QString(), this);
        return {};
    }
    // At most one group is left here, so the parent trace's number is itself the cell index (0 *
    // traces + parent). The test for no groups must come first, because counts has no cells then.
    if (a.groups.empty() || a.counts[std::size_t(parent)] == 0) return {};
    const std::size_t c = std::size_t(parent);
    return QString::fromStdString(
        ScopeAverageText(a.mean[c], a.sd[c], m_bShowSD != 0, m_bPlusMinusAvg ? &a.plusMinus[c] : nullptr));
}

void CDrawStack::OnSaveAverage()
{
    if (!m_pView || !m_pDoc) {
        AfxMessageBox(tr(kDrawStackExportNeedData), MB_ICONSTOP, QString(), this);
        return;
    }
    if (!Exchange() || !m_Sweeps.HasData()) return;
    const auto path = Host().ChooseSaveFile({"", "Skelmora (*.skmr-dat)|*.skmr-dat||", "skmr-dat", ""});
    if (!path || path->empty()) return;
    WriteScopeAverageFile(*m_pDoc, m_Sweeps, m_SweepDur, *path);
}

void CDrawStack::OnSaveHiDef()
{
    if (!Exchange()) return;
    if (!m_pView || !m_pDoc) {
        AfxMessageBox(tr(kDrawStackExportNeedData), MB_ICONSTOP, QString(), this);
        return;
    }
    CGraphicsFileFormat dlg(this);
    if (dlg.DoModal() != IDOK) return;
    SetVerticalAxesPositions();
    const QRect r = m_rDrawArea;
    // The right and bottom edges are built from left + width because QRect::right() is one less:
    // left 10 and width 100 give right() 109, while 110 is passed here.
    WriteVectorPlot writer(dlg.m_Settings, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                           m_SweepDur, float(m_pDoc->GetSampleInterval()));
    if (!writer.HasFile()) return;
    // One drawing with the writer attached sends it every line.
    QImage image(m_pPlot->size(), QImage::Format_RGB32);
    QPainter dc(&image);
    // The writer is a local object, so the pointer must be cleared right after this one drawing; a
    // later paint would otherwise write through a dangling pointer. The image only gives the
    // painter a surface and is dropped.
    m_pVectorWriter = &writer;
    DrawSweeps(dc);
    m_pVectorWriter = nullptr;
}
