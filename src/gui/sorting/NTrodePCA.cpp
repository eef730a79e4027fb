/*
 * Turns the events of one channel into points whose coordinates are principal-component scores.
 * Calculate validates the controls, reads one row of samples per event, runs NIPALS and keeps the
 * scores in m_Scores, whose rows become the graph's data sets. Colours and cluster numbers are
 * indexed by event like the scores, so ClearPCs drops them together when the trace list, the PC
 * count or the events change. A document change of kind 5 is handled apart: it refreshes the
 * colours and leaves the scores alone. The variance table reads the waveforms afresh and does not
 * use m_Scores.
 */
#include "sorting/NTrodePCA.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cfloat>
#include <cmath>

#include "app/GeneralUtils.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/edit/EventEditColours.h"
#include "export/PictureExport.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/MessageBox.h"
#include "numerics/Allocators.h"
#include "numerics/Nipals.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "sorting/EventWaveformPCA.h"

const char* const kNTrodeNoViewText = "There is no view";
const char* const kNTrodeTooFewText = "You need at least as many events as your requested number of PCs.";
const char* const kNTrodeVarTooFewText = "You need at least as many events as your request PCs.";

CNTrodePCA::CNTrodePCA(QWidget* parent)
    : CGeneric3DSelGraph(SControls{false, false, false}, EAnalysisWnd::NTrodePCA, parent)
{
    m_Caption = QStringLiteral("Principal Component Analysis and Clustering (optional multi-trace)");
    m_bColourEvents = 1;
    auto* box = new QWidget(this);
    MainLayout()->addWidget(box);
    m_pTracesEdit = new CEditEnter(box);
    m_pPCsEdit = new CIntEdit(box);
    m_pTolEdit = new CEditEnter(box);
    CDlgForm(*this, box)
        .Row({{"Traces", m_pTracesEdit, "Select traces from which to calculate PCs"},
              {"Num PCs", m_pPCsEdit, "Enter number of PCs to be calculated."},
              {"Conv tol", m_pTolEdit, "Enter convergence criterion. Small numbers give greater accuracy."}});
    AddToolTip(m_pPCsEdit, tr("Number of principal components to calculate"));
    auto* row = new QHBoxLayout;
    MainLayout()->addLayout(row);
    FormButtonRow(
        *this, this, row,
        {FormButton("Calculate", "Calculate and display principal component weight values",
                    [this] { OnBnClickedCalculate(); }),
         FormButton("% var", "Show variance explained by each PC (max of 400 events are used)",
                    [this] { OnBnClickedVariance(); }),
         FormButton("Clear", "Clear all principal component weight values", [this] { ClearPCs(); }),
         FormButton("Un-cluster", "Remove cluster information", [this] { OnBnClickedUncluster(); }),
         FormButton("Partition", "Partition events by writing each colour cluster to separate  (empty) event channel.",
                    [this] { OnBnClickedPartition(); })});
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    MainLayout()->addWidget(m_pGapsNote);
    AddToolTip(CopyButton(), tr("Copy graph to clipboard (or PC weights as text from drop-down menu"));
    // The text entries of the copy menu give the weights.
    for (QAction* a : CopyMenu()->actions()) {
        const int id = a->data().toInt();
        if (id != ID_GRAPH_COPY_TEXT && id != ID_GRAPH_SAVE_TEXT) continue;
        // Drops the connections the base class made for this action; otherwise its own text output
        // would run as well as the weights output.
        a->disconnect();
        connect(a, &QAction::triggered, this, [this, id] {
            Host().Trace(StrFormat("CNTrodePCA::OnBnClickedCopy(); point count = %d\n", m_nPoints));
            const std::string text = FormatWeights();
            if (id == ID_GRAPH_COPY_TEXT)
                CopyTextToClipboard(QString::fromStdString(text));
            else
                SaveTextToFile({}, text);
        });
    }
    // Leaving the trace edit discards results only if the parsed list differs, whereas a change of
    // the PC count discards them at once.
    connect(m_pTracesEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusTraces(); });
    connect(m_pPCsEdit, &CIntEdit::IntEditChanged, this, [this] { ClearPCs(); });
}

bool CNTrodePCA::OnInitDialog()
{
    CGeneric3DSelGraph::OnInitDialog();
    SetBackgroundColour(RGB(255, 255, 255));
    // The upper limit stays at 3 or more even when the channel has fewer events. With 2 events the
    // edit still shows 3, and Calculate then refuses because 2 < 3.
    m_pPCsEdit->Init(3, std::max(3, GetNumEvents1()), 3);
    // The axis and cluster controls stay hidden until Calculate has produced data sets for them to
    // choose from.
    ShowDataSetControls(false);
    ShowClusterDimControls(false);
    UpdateData(false);
    RetrieveData();
    return true;
}

void CNTrodePCA::DoDataExchange(CDataExchange* pDX)
{
    CGeneric3DSelGraph::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTracesEdit, m_Traces);
    DDX_Text(pDX, m_pTolEdit, m_Tolerance);
    // The tolerance has to lie between 1e-6 and 0.1; a value outside makes UpdateData(true) fail,
    // which stops Calculate and the variance table.
    DDV_MinMaxFloat(pDX, m_pTolEdit, m_Tolerance, 1e-6f, 0.1f);
}

// Reads the trace edit into m_TraceList and returns false if there is no document or the text is
// not a valid list of traces from 1 to the trace count. On failure m_Traces and the edit get back
// the text m_Traces held on entry, and m_TraceList is untouched.
bool CNTrodePCA::ParseTraces()
{
    CDataDoc* doc = GetViewDoc();
    const std::string old = m_Traces;
    m_Traces = m_pTracesEdit->text().toStdString();
    std::vector<int> list;
    if (!doc || !ParseSortedNumberList(list, m_Traces, 1, doc->GetNumTraces(), true)) {
        m_Traces = old;
        m_pTracesEdit->setText(QString::fromStdString(old));
        return false;
    }
    // Scores belong to the traces they were computed from, so a different list discards them.
    // Retyping the same list in another form keeps them, and the first parse, with m_TraceList
    // still empty, has nothing to discard.
    if (list != m_TraceList && !m_TraceList.empty()) ClearPCs();
    m_TraceList = list;
    return true;
}

void CNTrodePCA::OnKillFocusTraces()
{
    ParseTraces();
}

std::vector<float> CNTrodePCA::ReadRows(int rows, int bins)
{
    CDataDoc& doc = *GetViewDoc();
    const int chan = GetChan1();
    const int width = int(m_TraceList.size()) * bins;
    std::vector<float> x(std::size_t(rows) * std::size_t(width));
    for (int i = 0; i < rows; ++i)
        for (std::size_t k = 0; k < m_TraceList.size(); ++k) {
            // Traces lie side by side within an event's row. With 2 traces of 32 bins the width is
            // 64, so event 3 on the second trace starts at 3 * 64 + 1 * 32 = 224.
            float* out = &x[std::size_t(i) * std::size_t(width) + k * std::size_t(bins)];
            doc.ReadSamples(m_TraceList[k], doc.GetEventStart(chan, i), bins, out);
            for (int j = 0; j < bins; ++j)
                if (!std::isfinite(out[j])) out[j] = 0.0f;   // outside the recording or in a gap
        }
    return x;
}

// Refills m_PointColours with one colour per event from the document. The resize can move the
// buffer, so a caller must set m_pPointColours again before the graph draws.
void CNTrodePCA::ReadPointColours()
{
    CDataDoc& doc = *GetViewDoc();
    const int n = GetNumEvents1();
    m_PointColours.resize(std::size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) m_PointColours[std::size_t(i)] = doc.GetEventChan(GetChan1())->GetEventColour(i);
}

// Needs a document, valid controls and at least as many events as PCs. Each of these is tested
// before the old plot is touched, though ParseTraces itself clears the plot if the trace list has
// changed.
void CNTrodePCA::OnBnClickedCalculate()
{
    if (!GetViewDoc()) {
        AfxMessageBox(QString::fromLatin1(kNTrodeNoViewText), MB_ICONEXCLAMATION);
        return;
    }
    if (!UpdateData(true) || !ParseTraces()) return;
    const int n = GetNumEvents1();
    const int pcs = m_pPCsEdit->GetValue();
    if (n < pcs) {
        AfxMessageBox(QString::fromLatin1(kNTrodeTooFewText), MB_ICONERROR);
        return;
    }
    // The first event's duration sets the length for every event, because the matrix needs rows of
    // equal width. If event 0 has 32 samples and event 1 has 40, 32 are read from each.
    const int bins = GetViewDoc()->GetEventDuration(GetChan1(), 0);
    m_nValuesPerEvent = int(m_TraceList.size()) * bins;
    const std::vector<float> rows = ReadRows(n, bins);
    CMatrix<float> x(n, m_nValuesPerEvent);
    for (int i = 0; i < n; ++i)
        std::copy_n(&rows[std::size_t(i) * std::size_t(m_nValuesPerEvent)], m_nValuesPerEvent, x[i]);
    CMatrix<float> scores;
    numerics::NIPALS_PCA_Tol(x, scores, pcs, m_Tolerance);
    Graph()->ClearData();
    m_Scores.Create(pcs, n);
    // NIPALS gives events x PCs, but a data set is one PC over all events, so the scores are
    // transposed. For 200 events and 3 PCs the result is 3 rows of 200.
    for (int k = 0; k < pcs; ++k)
        for (int i = 0; i < n; ++i) m_Scores[k][i] = scores[i][k];
    ReadPointColours();
    m_DataSets.clear();
    for (int k = 0; k < pcs; ++k) m_DataSets.push_back(m_Scores[k]);
    SetNumPoints(n);
    m_pPointColours = m_PointColours.data();
    // New scores start unclustered: 0 for every event, the same value FormatWeights writes when it
    // has no number for one.
    m_ClusterNumbers.assign(std::size_t(n), 0);
    UpdateDataSets();
    ShowDataSetControls(true);
    ShowClusterDimControls(true);
}

// Builds the variance table, or returns an empty string when the input is unusable, which
// OnBnClickedVariance takes as nothing to show. Like Calculate it parses the traces again, so a
// changed list clears the plot here too.
std::string CNTrodePCA::VarianceText()
{
    if (!GetViewDoc() || !UpdateData(true) || !ParseTraces()) return {};
    const int n = GetNumEvents1();
    if (n < m_pPCsEdit->GetValue()) {
        AfxMessageBox(QString::fromLatin1(kNTrodeVarTooFewText), MB_ICONERROR);
        return {};
    }
    // At most the first 400 events are analysed: 1000 events give m = 400, 150 give m = 150. The
    // first line of the report states the number used.
    const int m = std::min(400, n);
    const int bins = GetViewDoc()->GetEventDuration(GetChan1(), 0);
    const int width = int(m_TraceList.size()) * bins;
    if (m < 1 || width < 1) return {};
    const std::vector<float> rows = ReadRows(m, bins);
    // Values as observations, events as variables.
    double** table = numerics::double_matrix(1, width, 1, m);
    // The two arrays have different index bases: table counts from 1 in both directions, loadings
    // from 0 with a single column. The releases below must be given the same bounds as the
    // allocations.
    double** loadings = numerics::double_matrix(0, m - 1, 0, 0);
    std::vector<double> eigen(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < width; ++j)
            table[j + 1][i + 1] = rows[std::size_t(i) * std::size_t(width) + std::size_t(j)];
    std::vector<std::string> notes;
    try {
        notes = numerics::FindPrincipalComponents(table, m, width, eigen.data(), loadings, true, 1);
    } catch (const std::exception&) {
        // An empty eigenvalue list marks the failure. Catching here also lets control reach the
        // two releases, which an escaping exception would skip.
        eigen.clear();
    }
    numerics::release_double_matrix(loadings, 0, m - 1, 0, 0);
    numerics::release_double_matrix(table, 1, width, 1, m);
    // A failed eigen-analysis or back-projection is told before the table it leaves incomplete.
    for (const std::string& note : notes) AfxMessageBox(QString::fromStdString(note), MB_ICONEXCLAMATION);
    std::string text = StrFormat("PCs for %d events were calculated, each with %d data points\r\n", m, width);
    text += "#PC\tEigenvalue\t% (variance explained by #PC)\r\n";
    text += FormatEigenvalueTable(eigen, m_pPCsEdit->GetValue());
    return text;
}

void CNTrodePCA::OnBnClickedVariance()
{
    const std::string text = VarianceText();
    if (!text.empty()) Host().ShowReport("Variance explained", text);
}

// Empties the plot and everything indexed by event. The raw colour pointer is reset too, since it
// points into the vector cleared here. The data sets are refreshed only once the dialog is
// initialised, as the PC count's change signal also leads here.
void CNTrodePCA::ClearPCs()
{
    Graph()->ClearData();
    m_DataSets.clear();
    m_Scores.Free();
    m_PointColours.clear();
    m_ClusterNumbers.clear();
    SetNumPoints(0);
    m_pPointColours = nullptr;
    if (IsInitialised()) UpdateDataSets();
}

// Sets every event's colour to 0 in the plot and in the channel, and every cluster number to 0.
// The scores stay, so the points keep their places.
void CNTrodePCA::OnBnClickedUncluster()
{
    CDataDoc* doc = GetViewDoc();
    if (!doc) {
        AfxMessageBox(QString::fromLatin1(kNTrodeNoViewText), MB_ICONEXCLAMATION);
        return;
    }
    // Filling in place does not reallocate, so m_pPointColours stays valid.
    std::fill(m_PointColours.begin(), m_PointColours.end(), COLORREF(0));
    std::fill(m_ClusterNumbers.begin(), m_ClusterNumbers.end(), 0);
    Graph()->Invalidate();
    CEventChan& ch = *doc->GetEventChan(GetChan1());
    ch.SetEventColours(std::vector<COLORREF>(std::size_t(ch.GetNumEvents()), 0));
    // Must be set before the notification: RetrieveData sees kind 5 and only refreshes colours,
    // where other kinds could clear the scores.
    g_EventChangeKind = 5;
    doc->OnEventChansChanged();
}

void CNTrodePCA::OnBnClickedPartition()
{
    // Partitioning goes by the event colours in the document, so it needs no calculated scores.
    if (CDataDoc* doc = GetViewDoc()) PartitionEventsByColour(*doc, GetChan1(), this);
}

void CNTrodePCA::RetrieveData()
{
    CDataDoc* doc = GetViewDoc();
    m_pGapsNote->setVisible(doc && doc->HasGaps());
    if (g_EventChangeKind == 5) {
        // Colours are taken over only if the channel still has as many events as there are plotted
        // points; otherwise they would not pair up with the scores.
        if (doc && m_nPoints > 0 && GetChan1() >= 0 && doc->GetNumEvents(GetChan1()) == m_nPoints) {
            ReadPointColours();
            m_pPointColours = m_PointColours.data();
            Graph()->Invalidate();
        }
        return;
    }
    // The count is taken before the base class refreshes, so that added or removed events show up
    // as a difference. Going from 120 to 121 events clears the PCs, because the 120 scores no
    // longer cover the channel.
    const int oldEvents = GetNumEvents1();
    CGeneric3DSelGraph::RetrieveData();
    if (m_nChangeCode == 1 || g_EventChangeKind == 3 || GetNumEvents1() != oldEvents) ClearPCs();
    m_pPCsEdit->SetMax(std::max(3, GetNumEvents1()));
}

// Writes a tab-separated table with one line per event: a zero-based number, the score on each PC
// and the cluster number. With 3 PCs a line has 5 fields.
std::string CNTrodePCA::FormatWeights() const
{
    const int pcs = m_Scores.GetNumRows();
    if (pcs == 0) return "No PCs\r\n";
    std::string text = "#ID\t";
    for (int k = 1; k <= pcs; ++k) text += StrFormat("PC %d wt\t", k);
    text += "#clust\r\n";
    for (int i = 0; i < m_Scores.GetNumCols(); ++i) {
        text += StrFormat("%d\t", i);
        for (int k = 0; k < pcs; ++k) text += StrFormat("%f\t", double(m_Scores[k][i]));
        text += StrFormat("%d\r\n", i < int(m_ClusterNumbers.size()) ? m_ClusterNumbers[std::size_t(i)] : 0);
    }
    return text;
}
