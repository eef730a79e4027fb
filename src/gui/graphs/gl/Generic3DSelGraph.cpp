/*
 * Shows parallel float arrays as a point cloud and lets the user recolour or cluster the points.
 * The owner fills the data-set pointers, the point count and the colour array; OnInitDialog pads
 * the list to three entries, and BindChosenDataSets hands the three chosen arrays to the graph,
 * again after each change of an axis edit. OnColourSel and OnCluster work on the owner's colour
 * array itself and report through m_PointColoursChanged. The data arrays are held as bare pointers
 * and read again when clustering, so they must stay valid as long as the window uses them.
 */
#include "graphs/gl/Generic3DSelGraph.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "graphs/ClusterCtrl.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DlgItem.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"

const char* const kNoPointsSelected3D = "No data points selected.";
const char* const kClusterNeedsTen = "You need at least 10 values to cluster.";

namespace {
// The program's cluster dialog on the points: the labels come back after OK.
bool RunClusterDialog(const std::vector<double>& values, int rows, int cols, int eventChan, COLORREF* colours,
                      bool clusterAtOnce, QWidget* parent, std::vector<int>& clusterNumbers)
{
    CDoubleMatrix data{std::uint32_t(rows), std::uint32_t(cols)};
    // One row per point, one column per data set: with 3 columns, point 2 of set 1 is values[2 * 3
    // + 1], that is values[7].
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            data[std::uint32_t(i)][std::uint32_t(c)] = values[std::size_t(i) * std::size_t(cols) + std::size_t(c)];
    CClusterCtrl dlg(data, eventChan, colours, parent);
    dlg.m_bAutoRun = clusterAtOnce ? 1 : 0;
    // Each result (and Cancel's restored colours) is drawn at once and reaches the 3-D dialog's owner
    // while the cluster dialog is shown.
    if (auto* graph = qobject_cast<CGeneric3DSelGraph*>(parent))
        QObject::connect(&dlg, &CClusterCtrl::ClusterSelChanged, graph, [graph] {
            graph->Graph()->Invalidate();
            graph->Graph()->repaint();
            if (graph->m_PointColoursChanged) graph->m_PointColoursChanged();
        });
    // On Cancel the caller's cluster numbers stay as they were. On OK the labels are copied out,
    // because the dialog is destroyed on return.
    if (dlg.DoModal() != IDOK) return false;
    clusterNumbers.assign(std::begin(dlg.m_Labels), std::end(dlg.m_Labels));
    return true;
}

// The static is built on the first call, so the slot already holds the dialog runner whichever
// function reaches it first.
Cluster3DRunner& Cluster3DRunnerSlot()
{
    static Cluster3DRunner runner = RunClusterDialog;
    return runner;
}
}   // namespace

// An empty function is replaced by the dialog runner, so the slot always holds something callable
// and OnCluster can call it without a check.
void SetCluster3DRunner(Cluster3DRunner runner)
{
    Cluster3DRunnerSlot() = runner ? std::move(runner) : Cluster3DRunner(RunClusterDialog);
}

const Cluster3DRunner& GetCluster3DRunner()
{
    return Cluster3DRunnerSlot();
}

CGeneric3DSelGraph::CGeneric3DSelGraph(QWidget* parent)
    : CGeneric3DSelGraph(SControls{false, false, false}, EAnalysisWnd::Count, parent)
{}

// Only creates and connects the widgets. Anything that depends on the owner's data, such as edit
// ranges, counts and visibility, waits for OnInitDialog, because the owner fills the public
// members after construction.
CGeneric3DSelGraph::CGeneric3DSelGraph(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CBase3DSelGraphDlg(controls, kind, parent)
{
    QHBoxLayout* row = ExtraRow();
    m_pSetBox = new QWidget(this);
    auto* setRow = new QHBoxLayout(m_pSetBox);
    setRow->setContentsMargins(0, 0, 0, 0);
    setRow->addWidget(new QLabel(tr("Data Sets"), m_pSetBox));
    const char* names[3] = {"setX", "setY", "setZ"};
    const QString labels[3] = {tr("X"), tr("Y"), tr("Z")};
    for (int a = 0; a < 3; ++a) {
        m_pSetLabel[a] = new QLabel(labels[a], m_pSetBox);
        setRow->addWidget(m_pSetLabel[a]);
        m_pSetEdit[a] = new CNumericEditWithSpin(m_pSetBox);
        m_pSetEdit[a]->setObjectName(QLatin1String(names[a]));
        m_pSetEdit[a]->setMaximumWidth(50);
        setRow->addWidget(m_pSetEdit[a]);
        // The number passed with the signal is ignored: the handler reads all three edits again
        // and binds the three axes together.
        connect(m_pSetEdit[a], &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnDataSetChanged(); });
    }
    setRow->addWidget(new QLabel(tr("data sets:"), m_pSetBox));
    m_pSetCount = new QLineEdit(m_pSetBox);
    m_pSetCount->setObjectName(QStringLiteral("setCount"));
    m_pSetCount->setReadOnly(true);
    m_pSetCount->setMaximumWidth(40);
    setRow->addWidget(m_pSetCount);
    row->addWidget(m_pSetBox);
    row->addWidget(new QLabel(tr("points:"), this));
    m_pPointCount = new QLineEdit(this);
    m_pPointCount->setObjectName(QStringLiteral("pointCount"));
    m_pPointCount->setReadOnly(true);
    m_pPointCount->setMaximumWidth(70);
    row->addWidget(m_pPointCount);

    m_pTarget = new CClrButton(QString(), this);
    m_pTarget->setObjectName(QStringLiteral("targetColour"));
    m_pTarget->setFixedWidth(30);
    row->addWidget(m_pTarget);
    connect(m_pTarget, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetTargetColour(dlg.GetColour());
    });
    m_pColourSel = new QPushButton(tr("Colour sel"), this);
    m_pColourSel->setObjectName(QStringLiteral("colourSel"));
    row->addWidget(m_pColourSel);
    connect(m_pColourSel, &QPushButton::clicked, this, &CGeneric3DSelGraph::OnColourSel);
    m_pInvert = new QCheckBox(tr("Inv"), this);
    m_pInvert->setObjectName(QStringLiteral("invert"));
    row->addWidget(m_pInvert);
    m_pCluster = new QPushButton(tr("Cluster"), this);
    m_pCluster->setObjectName(QStringLiteral("cluster"));
    row->addWidget(m_pCluster);
    connect(m_pCluster, &QPushButton::clicked, this, &CGeneric3DSelGraph::OnCluster);
    m_pDimBox = new QWidget(this);
    auto* dimRow = new QHBoxLayout(m_pDimBox);
    dimRow->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(this);
    const QString dimTexts[2] = {tr("All dim"), tr("3 Displayed")};
    const char* dimNames[2] = {"allDims", "threeDims"};
    // The button index equals the value of m_nClusterDims: 0 clusters all the data sets, 1 only
    // the three on the axes.
    for (int i = 0; i < 2; ++i) {
        m_pDims[i] = new QRadioButton(dimTexts[i], m_pDimBox);
        m_pDims[i]->setObjectName(QLatin1String(dimNames[i]));
        group->addButton(m_pDims[i], i);
        dimRow->addWidget(m_pDims[i]);
    }
    row->addWidget(m_pDimBox);
    row->addStretch(1);
}

CGeneric3DSelGraph::~CGeneric3DSelGraph() = default;

void CGeneric3DSelGraph::SetTargetColour(COLORREF c)
{
    m_TargetColour = c;
    m_pTarget->SetColour(RGB(0, 0, 0), c);
}

// Before initialisation only the flag is stored, and OnInitDialog applies it; afterwards the box
// changes at once. ShowClusterDimControls works the same way.
void CGeneric3DSelGraph::ShowDataSetControls(bool show)
{
    m_bShowDataSets = show;
    if (IsInitialised()) m_pSetBox->setVisible(show);
}

void CGeneric3DSelGraph::ShowClusterDimControls(bool show)
{
    m_bShowClusterDims = show;
    if (IsInitialised()) m_pDimBox->setVisible(show);
}

void CGeneric3DSelGraph::EnableDataSetEdits(bool enable)
{
    // Each edit's label is greyed with it.
    for (int a = 0; a < 3; ++a) {
        m_pSetEdit[a]->setEnabled(enable);
        m_pSetLabel[a]->setEnabled(enable);
    }
}

void CGeneric3DSelGraph::ShowCounts()
{
    SafeSetDlgItemInt(m_pSetCount, m_nDataSets);
    SafeSetDlgItemInt(m_pPointCount, m_nPoints);
}

// The edits count data sets from 1, so 1, 2, 3 pick m_DataSets[0], [1] and [2]. If one of them is
// out of range, the graph keeps its present arrays. Autoscaling comes after SetPointArrays, so
// that it works on the new data.
void CGeneric3DSelGraph::BindChosenDataSets()
{
    const int x = m_pSetEdit[0]->GetIntValue(), y = m_pSetEdit[1]->GetIntValue(), z = m_pSetEdit[2]->GetIntValue();
    const int n = int(m_DataSets.size());
    if (x < 1 || y < 1 || z < 1 || x > n || y > n || z > n) return;
    Graph()->SetPointArrays(m_nPoints, m_DataSets[std::size_t(x - 1)], m_DataSets[std::size_t(y - 1)],
                            m_DataSets[std::size_t(z - 1)], m_pPointColours, nullptr);
    ApplyAllAutoScale();
}

bool CGeneric3DSelGraph::OnInitDialog()
{
    CBase3DSelGraphDlg::OnInitDialog();
    AddToolTip(m_pDims[0], tr("Cluster using all the data sets supplied to the dialog."));
    AddToolTip(m_pDims[1], tr("Cluster using only the 3 data sets selected for display in the graph."));
    AddToolTip(m_pCluster, tr("Cluster data."));
    AddToolTip(m_pSetEdit[0], tr("Select which data set to display on the X axis."));
    AddToolTip(m_pSetEdit[1], tr("Select which data set to display on the Y axis."));
    AddToolTip(m_pSetEdit[2], tr("Select which data set to display on the Z axis."));
    AddToolTip(m_pSetCount, tr("Shows the number of data sets (dimensions) supplied to the dialog."));
    AddToolTip(m_pPointCount, tr("Shows the number of points in each data set."));
    AddToolTip(m_pTarget, tr("Shows colour that selected points will be displayed with after clicking <b>Colour "
                             "sel</b> button. Click to change."));
    AddToolTip(m_pColourSel, tr("Set selected points to <b>target colour</b>."));
    AddToolTip(m_pInvert, tr("Check to colour points outside rather than inside the selection when Colour sel clicked"));
    m_pTarget->SetColour(RGB(0, 0, 0), m_TargetColour);
    // The count is taken before the list is padded, so the count field and the edit limits show
    // what the owner supplied, not the padded size.
    m_nDataSets = int(m_DataSets.size());
    for (CNumericEditWithSpin* e : m_pSetEdit) e->KeepWithinLimits();   // each names a data set
    // Without data the edits are pinned to 1 and greyed, and nothing is bound to the graph.
    if (m_nDataSets == 0) {
        for (CNumericEditWithSpin* e : m_pSetEdit) e->InitInt(1, 1, 1, QStringLiteral("%d"), 1);
        EnableDataSetEdits(false);
    } else {
        // Pads the list to at least three entries by repeating the last set: A becomes A, A, A,
        // and A, B becomes A, B, B.
        if (m_nDataSets == 1) m_DataSets.insert(m_DataSets.end(), 2, m_DataSets[0]);
        else if (m_nDataSets == 2) m_DataSets.push_back(m_DataSets[1]);
        m_pSetEdit[0]->InitInt(1, m_nDataSets, 1, QStringLiteral("%d"), 1);
        // The start values are capped at the supplied count: one set gives axes 1, 1, 1, two sets
        // 1, 2, 2, and three or more 1, 2, 3.
        m_pSetEdit[1]->InitInt(1, m_nDataSets, 1, QStringLiteral("%d"), std::min(2, m_nDataSets));
        m_pSetEdit[2]->InitInt(1, m_nDataSets, 1, QStringLiteral("%d"), std::min(3, m_nDataSets));
        BindChosenDataSets();
    }
    setWindowTitle(m_Caption);
    ShowCounts();
    Graph()->SetShowLines(false);
    Graph()->SetShowPoints(true);
    m_pSetBox->setVisible(m_bShowDataSets);
    m_pDimBox->setVisible(m_bShowClusterDims);
    // The flag behind the Show lines box has to agree with SetShowLines(false) above, or a later
    // save of the controls would work from a stale value.
    Controls3D().m_bShowLines = 0;
    // There is no selection to paint yet; OnDoneSelecting enables the button.
    m_pColourSel->setEnabled(false);
    UpdateData(false);
    return true;
}

void CGeneric3DSelGraph::DoDataExchange(CDataExchange* pDX)
{
    CBase3DSelGraphDlg::DoDataExchange(pDX);
    // The radio pair is converted by hand: saving gives 1 when the second button is checked and 0
    // otherwise, and loading treats every value but 1 as all data sets.
    if (pDX->m_bSaveAndValidate) m_nClusterDims = m_pDims[1]->isChecked() ? 1 : 0;
    else m_pDims[m_nClusterDims == 1 ? 1 : 0]->setChecked(true);
    DDX_Check(pDX, m_pInvert, m_bInvert);
}

// The owner must set the point count and the colour array before this call, since the data is
// bound only if both and the list are there.
void CGeneric3DSelGraph::UpdateDataSets()
{
    m_nDataSets = int(m_DataSets.size());
    if (m_nDataSets != 0 && m_nPoints != 0 && m_pPointColours) {
        // All edits first get the new limits and the value 1; Y and Z are then moved on to sets 2
        // and 3 where these exist.
        for (CNumericEditWithSpin* e : m_pSetEdit) e->InitInt(1, m_nDataSets, 1, QStringLiteral("%d"), 1);
        EnableDataSetEdits(true);
        if (m_nDataSets == 1) {
            m_DataSets.insert(m_DataSets.end(), 2, m_DataSets[0]);
        } else if (m_nDataSets == 2) {
            m_DataSets.push_back(m_DataSets[1]);
            m_pSetEdit[1]->SetIntValue(2, false);
            m_pSetEdit[2]->SetIntValue(2, false);
        } else {
            m_pSetEdit[1]->SetIntValue(2, false);
            m_pSetEdit[2]->SetIntValue(3, false);
        }
        BindChosenDataSets();
    } else {
        // A zero point count also stops the handlers: OnDataSetChanged returns at once and
        // OnCluster refuses fewer than ten points.
        Graph()->ClearData();
        m_nPoints = 0;
        m_pPointColours = nullptr;
    }
    ShowCounts();
}

void CGeneric3DSelGraph::OnDataSetChanged()
{
    if (!IsInitialised() || m_nPoints == 0) return;
    BindChosenDataSets();
}

void CGeneric3DSelGraph::OnSelToggle()
{
    CBase3DSelGraphDlg::OnSelToggle();
    // The base call has already flipped m_bSelecting, so this tests the new state: leaving
    // selection mode disables Colour sel.
    if (!Controls3D().m_bSelecting) m_pColourSel->setEnabled(false);
}

void CGeneric3DSelGraph::OnDoneSelecting()
{
    CBase3DSelGraphDlg::OnDoneSelecting();
    m_pColourSel->setEnabled(true);
}

void CGeneric3DSelGraph::OnColourSel()
{
    std::vector<int> selected(std::size_t(m_nPoints), 0);
    const int n = Graph()->GetPointsInSel(selected);
    // An empty selection is refused even with Inv checked, so inverting nothing does not paint
    // every point. Selection mode stays on and the user can try again.
    if (n == 0) {
        AfxMessageBox(QString::fromLatin1(kNoPointsSelected3D), MB_ICONEXCLAMATION);
        return;
    }
    UpdateData(true);
    for (int i = 0; i < m_nPoints && m_pPointColours; ++i) {
        const bool in = selected[std::size_t(i)] == 1;
        // True when exactly one of the two holds: Inv off paints the points inside, Inv on those
        // outside. A point inside with Inv on keeps its colour.
        if (in != (m_bInvert != 0)) m_pPointColours[i] = m_TargetColour;
    }
    Graph()->Invalidate();
    if (m_PointColoursChanged) m_PointColoursChanged();
    // Leaves selection mode, which also disables Colour sel. This is a toggle, so it relies on
    // selection mode being on, as it is when the button is enabled.
    OnSelToggle();
}

void CGeneric3DSelGraph::OnCluster()
{
    UpdateData(true);
    if (m_nPoints < 10) {
        AfxMessageBox(QString::fromLatin1(kClusterNeedsTen), MB_ICONEXCLAMATION);
        return;
    }
    std::vector<const float*> sets;
    if (m_nClusterDims == 1) {
        for (CNumericEditWithSpin* e : m_pSetEdit) sets.push_back(m_DataSets[std::size_t(e->GetIntValue() - 1)]);
    } else {
        // Takes only the supplied sets and not the padding copies: two supplied sets cluster on 2
        // columns, although the list holds 3 entries.
        sets.assign(m_DataSets.begin(), m_DataSets.begin() + m_nDataSets);
    }
    const int cols = int(sets.size());
    std::vector<double> values(std::size_t(m_nPoints) * std::size_t(cols));
    for (int i = 0; i < m_nPoints; ++i)
        for (int c = 0; c < cols; ++c) values[std::size_t(i) * std::size_t(cols) + std::size_t(c)] = sets[std::size_t(c)][i];
    const Cluster3DRunner& runner = Cluster3DRunnerSlot();
    std::vector<int> numbers;
    const int chan = m_bColourEvents ? GetChan1() : -1;
    if (runner(values, m_nPoints, cols, chan, m_pPointColours, m_bClusterAtOnce, this, numbers)) {
        // Keeps one cluster number per point whatever length the runner returned; missing ones
        // become 0.
        numbers.resize(std::size_t(m_nPoints), 0);
        m_ClusterNumbers = numbers;
        if (m_PointColoursChanged) m_PointColoursChanged();
    }
    // Redraws after Cancel too, since the runner may have written to the colour array in the
    // meantime.
    Graph()->Invalidate();
}
