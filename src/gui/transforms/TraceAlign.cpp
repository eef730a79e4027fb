/*
 * Aligns traces to a master trace in one of two ways: by transforming the data, or by moving the
 * limits of the view's axes without touching the data. The command checks that the view has a
 * cursor, runs the dialog, and turns the chosen cursor IDs into times. It then either adjusts the
 * axes of that view or passes the settings on to the transform run for one or more files.
 */
#include "transforms/TraceAlign.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"
#include "transforms/TransformRunner.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"
#include "view/ViewAnalysisOps.h"

namespace {
const char* const kShiftDataText =
    "Traces will have their average data values between the cursors set to the average of the master trace between the "
    "cursors.";
const char* const kShiftScalesText =
    "Axes will be adjusted so that traces are located at the same relative position as the master trace at the start "
    "cursor.";
}  // namespace

CTraceAlign::CTraceAlign(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Align Trace Baselines"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pMaster = new CEditEnter(this);
    m_pTraceList = new CEditEnter(this);
    m_pStartCursor = new CEditEnter(this);
    m_pEndCursor = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("Master trace ID on which to align:"), this), 0, 0);
    grid->addWidget(m_pMaster, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Traces to align"), this), 1, 0);
    grid->addWidget(m_pTraceList, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start cursor ID"), this), 2, 0);
    grid->addWidget(m_pStartCursor, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("End cursor ID"), this), 3, 0);
    grid->addWidget(m_pEndCursor, 3, 1);
    layout->addLayout(grid);
    auto* group = new QGroupBox(QStringLiteral("Align method"), this);
    auto* methods = new QVBoxLayout(group);
    m_pShiftData = new QRadioButton(QStringLiteral("Shift data (transform)"), group);
    m_pShiftScales = new QRadioButton(QStringLiteral("Shift scales"), group);
    methods->addWidget(m_pShiftData);
    methods->addWidget(m_pShiftScales);
    m_pExplanation = new QLabel(QString::fromLatin1(kShiftDataText), group);
    m_pExplanation->setWordWrap(true);
    methods->addWidget(m_pExplanation);
    layout->addWidget(group);
    CreateTransformControls(layout, false);
    // Both radios share one handler, which learns the new method by reading the controls back.
    connect(m_pShiftData, &QRadioButton::clicked, this, &CTraceAlign::OnMethodChanged);
    connect(m_pShiftScales, &QRadioButton::clicked, this, &CTraceAlign::OnMethodChanged);
}

bool CTraceAlign::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pStartCursor, QStringLiteral("Enter ID of cursor defining point/start of region to align.\n"));
    AddToolTip(m_pEndCursor, QStringLiteral("Enter ID of cursor defining end of region to align (may be same as start ID)."));
    AddToolTip(m_pMaster, QStringLiteral("Enter ID of master trace to which other traces will be aligned."));
    AddToolTip(m_pTraceList, QStringLiteral("Enter comma-, space- or hyphen-separated list of traces to process."));
    UpdateData(false);
    return true;
}

void CTraceAlign::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pEndCursor, m_Settings.m_EndCursor);
    DDX_Text(pDX, m_pMaster, m_Settings.m_MasterTrace);
    // The range here is fixed and does not follow the document, so a master of 100 passes even
    // when there are only 8 traces. AlignTraceScales compares it with the real count.
    DDV_MinMaxInt(pDX, m_pMaster, m_Settings.m_MasterTrace, 1, 128);
    DDX_Text(pDX, m_pStartCursor, m_Settings.m_StartCursor);
    DDX_Text(pDX, m_pTraceList, m_Settings.m_TraceList);
    // Method 1 shifts the scales and 0 shifts the data. On load, any value other than 1 selects
    // the data radio, so one of the two is always checked.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_Method = m_pShiftScales->isChecked() ? 1 : 0;
    else
        (m_Settings.m_Method == 1 ? m_pShiftScales : m_pShiftData)->setChecked(true);
}

// Shifting scales uses a single point in time and writes no data, so the end cursor, batch, new
// file and description controls are switched off for it. The new file box comes back only if the
// settings allow a new file at all.
void CTraceAlign::OnMethodChanged()
{
    UpdateData(true);
    const bool shiftData = m_Settings.m_Method == 0;
    m_pEndCursor->setEnabled(shiftData);
    m_pBatchCheck->setEnabled(shiftData);
    m_pWriteNewFile->setEnabled(shiftData && m_Settings.m_WriteNewFileAllowed);
    m_pDescription->setEnabled(shiftData);
    m_pExplanation->setText(QString::fromLatin1(shiftData ? kShiftDataText : kShiftScalesText));
}

// Works on copies of the axis limits and writes them back only once the alignment was accepted, so
// a refusal leaves the view as it was. Returns false without a document, with an unusable trace
// list, or after a refusal message.
bool AlignTraceScales(CSkelmora& view, int masterTrace, const std::string& traceList, double time)
{
    CDataDoc* doc = view.GetDocument();
    if (!doc) return false;
    // Every array below has this size and is indexed by zero-based trace, so the count must fit
    // both the document and the view.
    const int count = std::min(doc->GetNumTraces(), kViewMaxTraces);
    std::vector<int> traceAxis(std::size_t(count), -1);
    std::vector<double> values(std::size_t(count), 0.0);
    std::vector<SAxisLimits> limits(static_cast<std::size_t>(count));
    const int p = doc->TimeToSample(time);
    bool valid = false;
    for (int t = 0; t < count; ++t) {
        const CVertAxis* axis = view.GetAxis(t);
        // An entry of -1 marks a trace that has no axis in the view. Its limits keep their default
        // values.
        traceAxis[std::size_t(t)] = axis ? view.GetTraceAxis(t) : -1;
        values[std::size_t(t)] = doc->GetSampleValidAt(t, p, &valid);
        if (axis) limits[std::size_t(t)] = {axis->m_Min, axis->m_Max};
    }
    std::vector<int> numbers;
    // The list is parsed only when the master is in range. Otherwise it stays empty and the master
    // is left for AlignTraceBaselines to judge.
    if (masterTrace >= 1 && masterTrace <= count && !ParseSortedUniqueNumberList(numbers, traceList, 1, count, true))
        return false;
    // The list is typed one-based but the arrays are zero-based: "2-4" becomes 1, 2, 3. The master
    // trace is still passed on one-based.
    for (int& n : numbers) --n;
    const std::string refusal = AlignTraceBaselines(masterTrace, numbers, traceAxis, values, limits);
    if (!refusal.empty()) {
        Host().MessageBox(refusal, MB_ICONEXCLAMATION);
        return false;
    }
    for (const int t : numbers) {
        CVertAxis* axis = view.GetAxis(t);
        axis->m_Min = limits[std::size_t(t)].min;
        axis->m_Max = limits[std::size_t(t)].max;
        axis->UpdateData(false);   // the boxes show the new limits (and give them back on Tab)
    }
    return true;
}

// The view is tested for null through the cursor count: no view counts as no cursors and ends the
// command, so the code below can use the pointer freely.
void RunTraceAlignCommand(CDataDoc& doc, CSkelmora* view, QWidget* parent)
{
    const int cursors = view ? view->GetNumVertCursors() : 0;
    if (cursors < 1) {
        Host().MessageBox("You need at least 1 vertical datum line to define the voltage on which to align. Aborting.",
                          MB_ICONEXCLAMATION);
        return;
    }
    CTraceAlign dialog(parent);
    dialog.m_Settings.m_StartCursor = 1;
    // A lone cursor serves as both start and end, which makes the region a single point.
    dialog.m_Settings.m_EndCursor = cursors == 1 ? 1 : 2;
    dialog.SetDoc(&doc);
    // The dialog and its settings are each given the document, and both need it before the dialog
    // runs.
    dialog.m_Settings.SetDoc(&doc);
    if (!RunTransformDialog(dialog)) return;
    CTraceAlignSettings& s = dialog.m_Settings;
    // The end cursor counts only when data is shifted. For scales its box is disabled, so the
    // start ID takes its place and a leftover end ID cannot cause a refusal in this check.
    const int ids[] = {s.m_StartCursor, s.m_Method == 0 ? s.m_EndCursor : s.m_StartCursor};
    for (int id : ids)
        if (id < 1 || id > cursors) {
            Host().MessageBox(StrFormat("Cursor ID %d does not name a vertical cursor of the view (1 to %d).", id, cursors),
                              MB_ICONEXCLAMATION);
            return;
        }
    // Cursor IDs are one-based while the view counts from zero, so ID 1 reads cursor 0. The times
    // are resolved now because the settings go on to the transform without the view.
    s.m_StartTime = view->GetVertCursorTime(s.m_StartCursor - 1);
    s.m_EndTime = view->GetVertCursorTime(s.m_EndCursor - 1);
    s.m_HaveCursorTimes = true;
    // Shifting scales ends here, before any file is processed. The axis layout is refreshed only
    // if limits were really applied.
    if (s.m_Method == 1) {
        if (AlignTraceScales(*view, s.m_MasterTrace, s.m_TraceList, s.m_StartTime)) view->UpdateAxisLayout();
        return;
    }
    // The cursors of the command's view hold for every file of a batch.
    const std::vector<std::string> paths = GetFilesToProcess(doc, s.IsBatchMode() != 0);
    RunTransform(&doc, s, paths);
}
