/*
 * Lets the user compose an ordered batch of operations, each held as a configured but closed
 * dialog object. A table maps class names to factories, and the tree's Add button, the batch-file
 * reader and dropped settings files all obtain their dialogs from it through CreateBatchDialog.
 * The list widget and m_Entries run in parallel: row i of the list is the label of entry i, so
 * code that adds, removes or moves one must do the same to the other. An added operation is run
 * modally through RunBatchEntryDialog and joins the list only on OK, while a batch file replaces
 * the whole list through a sink that the reader drives.
 */
#include "app/MultiBatch.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "events/analysis/EventBurstDetect.h"
#include "events/detect/EventActivity.h"
#include "events/detect/EventHillAnalysis.h"
#include "events/detect/EventOsc.h"
#include "events/detect/EventRhythmDetect.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/EventWndBaseDlg.h"
#include "events/detect/PatternRecognition.h"
#include "events/detect/SpikeDetectThresh.h"
#include "events/edit/EventAdjustTimes.h"
#include "events/edit/EventBaseNonModalDlg.h"
#include "events/edit/EventInsertRandomPointProcess.h"
#include "events/edit/EventLogic.h"
#include "events/edit/EventTimeFilter.h"
#include "events/edit/EventValueFilter.h"
#include "events/edit/MakePointProcess.h"
#include "events/edit/MergeEventChannels.h"
#include "filters/Debuzz.h"
#include "filters/Derivs.h"
#include "filters/DigitalFIR.h"
#include "filters/FilterRCDlg.h"
#include "filters/GenSmooth.h"
#include "filters/Integrate.h"
#include "filters/LocalEnergy.h"
#include "filters/MultiProcess.h"
#include "filters/NarrowBandDlg.h"
#include "filters/Normalize.h"
#include "filters/RemoveLocalDC.h"
#include "filters/UnitaryTransform.h"
#include "filters/WaveletDenoise.h"
#include "frequency/EventSpectrum.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "registry/MultiBatch.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/AvgTraces.h"
#include "transforms/ChangeTimebase.h"
#include "transforms/EventOnlyActive.h"
#include "transforms/Interpolate.h"
#include "transforms/MakeEventData.h"
#include "transforms/NewTrace.h"
#include "transforms/Reduce.h"
#include "transforms/SetValueWithinEvents.h"
#include "transforms/Shorten.h"
#include "transforms/TraceDelete.h"
#include "transforms/TraceTimeshift.h"

namespace {

using BatchDialogMaker = std::function<CBatchBaseDlg*(int mode)>;

// Factory for dialogs whose constructor takes a single pointer, passed as null. The mode argument
// is ignored.
template <class D>
BatchDialogMaker MakeBatchDlg()
{
    return [](int) -> CBatchBaseDlg* { return new D(nullptr); };
}
// The same for dialogs whose constructor takes two pointers, both passed as null.
template <class D>
BatchDialogMaker MakeBatchDocDlg()
{
    return [](int) -> CBatchBaseDlg* { return new D(nullptr, nullptr); };
}

// The classes the batch knows, in the order in which they are tested.
const std::vector<std::pair<const char*, BatchDialogMaker>>& BatchDialogClasses()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. CEventLogic alone uses the mode. CSpikeDetectThresh has no row in kBatchTree,
    // so this dialog can get it only from a batch file or a settings file. A new operation needs
    // an entry here before a tree row or a file can name it.
    static const std::vector<std::pair<const char*, BatchDialogMaker>> classes = {
        {"CUnitaryTransform", MakeBatchDlg<CUnitaryTransform>()},
        {"CMultiProcess", MakeBatchDlg<CMultiProcess>()},
        {"CRemoveLocalDC", MakeBatchDlg<CRemoveLocalDC>()},
        {"CDebuzz", MakeBatchDlg<CDebuzz>()},
        {"CDigitalFIR", MakeBatchDlg<CDigitalFIR>()},
        {"CFilterRCDlg", MakeBatchDlg<CFilterRCDlg>()},
        {"CShorten", MakeBatchDlg<CShorten>()},
        {"CGenSmooth", MakeBatchDlg<CGenSmooth>()},
        {"CNormalize", MakeBatchDlg<CNormalize>()},
        {"CNarrowBandDlg", MakeBatchDlg<CNarrowBandDlg>()},
        {"CWaveletDenoise", MakeBatchDlg<CWaveletDenoise>()},
        {"CDerivs", MakeBatchDlg<CDerivs>()},
        {"CIntegrate", MakeBatchDlg<CIntegrate>()},
        {"CArbitraryArith", MakeBatchDlg<CArbitraryArith>()},
        {"CLocalEnergy", MakeBatchDlg<CLocalEnergy>()},
        {"CReduce", MakeBatchDlg<CReduce>()},
        {"CInterpolate", MakeBatchDlg<CInterpolate>()},
        {"CNewTrace", MakeBatchDlg<CNewTrace>()},
        {"CTraceDelete", MakeBatchDlg<CTraceDelete>()},
        {"CSetValueWithinEvents", MakeBatchDlg<CSetValueWithinEvents>()},
        {"CMakeEventData", MakeBatchDlg<CMakeEventData>()},
        {"CEventOnlyActive", MakeBatchDlg<CEventOnlyActive>()},
        {"CPatternRecognition", MakeBatchDocDlg<CPatternRecognition>()},
        {"CEventThreshold", MakeBatchDocDlg<CEventThreshold>()},
        {"CEventHillAnalysis", MakeBatchDocDlg<CEventHillAnalysis>()},
        {"CEventActivity", MakeBatchDlg<CEventActivity>()},
        {"CEventOsc", MakeBatchDocDlg<CEventOsc>()},
        {"CEventLogic", [](int mode) -> CBatchBaseDlg* { return new CEventLogic(mode, nullptr); }},
        {"CEventTimeFilter", MakeBatchDlg<CEventTimeFilter>()},
        {"CEventValueFilter", MakeBatchDlg<CEventValueFilter>()},
        {"CMakePointProcess", MakeBatchDlg<CMakePointProcess>()},
        {"CEventInsertRandomPointProcess", MakeBatchDlg<CEventInsertRandomPointProcess>()},
        {"CEventAdjustTimes", MakeBatchDlg<CEventAdjustTimes>()},
        {"CMergeEventChannels", MakeBatchDlg<CMergeEventChannels>()},
        {"CEventBurstDetect", MakeBatchDlg<CEventBurstDetect>()},
        {"CSpikeDetectThresh",
         [](int) -> CBatchBaseDlg* { return new CSpikeDetectThresh([] { return nullptr; }, 0.0f, 100.0f); }},
        {"CEventRhythmDetect", MakeBatchDocDlg<CEventRhythmDetect>()},
        {"CEventSpectrum", MakeBatchDlg<CEventSpectrum>()},
        {"CAvgTraces", MakeBatchDlg<CAvgTraces>()},
        {"CTraceTimeshift", MakeBatchDlg<CTraceTimeshift>()},
        {"CChangeTimebase", MakeBatchDlg<CChangeTimebase>()},
    };
    return classes;
}

// The Operations tree: groups and leaves in order; a leaf names its class (and the logical code).
struct cBatchTreeRow {
    // A row may be at most one level deeper than the row above it, because BuildTree looks up its
    // parent as the latest row of depth - 1.
    int depth;               // 0 root, then nesting
    const char* text;        // empty: the class's batch name
    // Must match a name in BatchDialogClasses exactly. Otherwise no dialog can be made: an empty
    // text stays blank and Add does nothing for the row.
    const char* className;   // null for the root and the groups
    // Reaches the constructor of CEventLogic; the other factories ignore it.
    int mode = 0;
};

// Rows stand in display order, each group directly before its children. The CEventLogic codes
// don't follow that order: EQUALS is 4 and comes before NOT, which is 3, so a code can't be
// derived from the row's position.
const cBatchTreeRow kBatchTree[] = {
    {0, "Operations", nullptr},
    {1, "Trace transform", nullptr},
    {2, "", "CUnitaryTransform"},
    {2, "", "CMultiProcess"},
    {2, "", "CArbitraryArith"},
    {2, "Filter", nullptr},
    {3, "", "CDebuzz"},
    {3, "", "CRemoveLocalDC"},
    {3, "", "CDigitalFIR"},
    {3, "", "CFilterRCDlg"},
    {3, "", "CGenSmooth"},
    {3, "", "CNarrowBandDlg"},
    {3, "", "CWaveletDenoise"},
    {2, "Normalize", "CNormalize"},
    {2, "", "CDerivs"},
    {2, "", "CIntegrate"},
    {2, "Local energy", "CLocalEnergy"},
    {2, "", "CReduce"},
    {2, "", "CInterpolate"},
    {2, "", "CNewTrace"},
    {2, "", "CTraceDelete"},
    {2, "", "CAvgTraces"},
    {2, "", "CSetValueWithinEvents"},
    {2, "", "CMakeEventData"},
    {2, "", "CEventOnlyActive"},
    {2, "", "CShorten"},
    {2, "", "CTraceTimeshift"},
    {2, "", "CChangeTimebase"},
    {1, "Event edit", nullptr},
    {2, "", "CPatternRecognition"},
    {2, "", "CEventThreshold"},
    {2, "", "CEventHillAnalysis"},
    {2, "", "CEventActivity"},
    {2, "", "CEventOsc"},
    {2, "Logical operations", nullptr},
    {3, "AND", "CEventLogic", 0},
    {3, "OR", "CEventLogic", 1},
    {3, "XOR", "CEventLogic", 2},
    {3, "EQUALS", "CEventLogic", 4},
    {3, "NOT", "CEventLogic", 3},
    {3, "AND_NOT", "CEventLogic", 5},
    {2, "", "CEventTimeFilter"},
    {2, "", "CEventValueFilter"},
    {2, "", "CEventInsertRandomPointProcess"},
    {2, "", "CMakePointProcess"},
    {2, "", "CEventAdjustTimes"},
    {2, "", "CMergeEventChannels"},
    {2, "", "CEventBurstDetect"},
    {2, "", "CEventRhythmDetect"},
    {2, "", "CEventSpectrum"},
};

// BuildTree stores the index and OnBnClickedAdd reads it back to find the row's class and mode.
constexpr int kBatchRowRole = Qt::UserRole + 1;   // index into kBatchTree of a tree item

// Gives the batch list's entries to the batch-file reader.
class CMultiBatchDialogSink : public IMultiBatchSink {
public:
    // Keeps references to the dialog's vector and list, so the sink must not outlive them;
    // LoadFromFile uses it as a local.
    explicit CMultiBatchDialogSink(std::vector<std::unique_ptr<CBatchBaseDlg>>& entries, QListWidget& list)
        : m_Entries(entries), m_List(list)
    {}
    // Creates the dialog for one entry and hands out its settings for the reader to fill. The
    // dialog stays pending, outside the list, until Commit or Discard. An unknown class gives
    // null, and then there is nothing to commit.
    CBatchBaseSettings* Begin(const std::string& className) override
    {
        m_Pending = CreateBatchDialog(className);
        return m_Pending ? &m_Pending->GetSettings() : nullptr;
    }
    // Valid only after a Begin that did not return null. The label is read first, because the move
    // leaves m_Pending empty. The settings pointer from Begin remains good, since only ownership
    // moves and not the dialog itself.
    void Commit() override
    {
        m_List.addItem(QString::fromStdString(m_Pending->GetBatchName()));
        m_Entries.push_back(std::move(m_Pending));
    }
    // Destroys the pending dialog, and with it the settings Begin gave out; entries already
    // committed are untouched.
    void Discard() override { m_Pending.reset(); }

private:
    std::vector<std::unique_ptr<CBatchBaseDlg>>& m_Entries;
    QListWidget& m_List;
    std::unique_ptr<CBatchBaseDlg> m_Pending;
};

}   // namespace

// Linear search with an exact, case-sensitive comparison. The factories return raw pointers, and
// ownership passes to the caller here.
std::unique_ptr<CBatchBaseDlg> CreateBatchDialog(const std::string& className, int mode)
{
    for (const auto& [name, make] : BatchDialogClasses())
        if (className == name) return std::unique_ptr<CBatchBaseDlg>(make(mode));
    return nullptr;
}

// Puts the dialog into its batch form, runs it and returns the DoModal result, which AddConfigured
// compares with IDOK. The force-batch and hide-cancel switches are reset afterwards because the
// same object stays in the list and can be shown again by re-Config with a different hideCancel.
int RunBatchEntryDialog(CBatchBaseDlg& dlg, bool hideCancel)
{
    dlg.SetForceBatch(true);
    dlg.SetHideCancel(hideCancel);
    // Only some of the operation dialogs derive from these two bases, hence the casts. Unlike the
    // switches above, these two settings are not reset here.
    if (auto* wnd = dynamic_cast<CEventWndBaseDlg*>(&dlg)) wnd->SetConfigureOnly(true);
    if (auto* nonModal = dynamic_cast<CEventBaseNonModalDlg*>(&dlg)) nonModal->SetModalUse(true);
    const int result = dlg.DoModal();
    dlg.SetForceBatch(false);
    dlg.SetHideCancel(false);
    return result;
}

// Creates and wires the widgets only. The tree is filled in OnInitDialog, since labelling it means
// constructing many operation dialogs.
CMultiBatch::CMultiBatch(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Multi-Process Batch"));
    // Without this Qt delivers no drag or drop events to the dialog.
    setAcceptDrops(true);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section would make the only column fill the view, and BuildTree could no
    // longer take the labels' width from columnWidth(0).
    m_pTree->header()->setStretchLastSection(false);
    m_pList = new QListWidget(this);
    m_pAdd = new QPushButton(QStringLiteral("Add ->"), this);
    m_pRemove = new QPushButton(QStringLiteral("Remove <-"), this);
    m_pMoveUp = new QPushButton(QStringLiteral("Move up"), this);
    m_pMoveDown = new QPushButton(QStringLiteral("Move down"), this);
    m_pReconfig = new QPushButton(QStringLiteral("re-Config"), this);
    m_pSave = new QPushButton(QStringLiteral("Save"), this);
    m_pLoad = new QPushButton(QStringLiteral("Load"), this);
    m_pWriteNewFile = new QCheckBox(QStringLiteral("Write new file"), this);
    m_pWriteNewFile->setChecked(m_WriteNewFile != 0);
    auto* ok = new QPushButton(QStringLiteral("Do Batch"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pMoveUp, m_pMoveDown, m_pReconfig}) middle->addWidget(b);
    middle->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Available"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("To Do"), this), 0, 2);
    grid->addWidget(m_pTree, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_pList, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pSave);
    buttons->addWidget(m_pLoad);
    buttons->addWidget(m_pWriteNewFile);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    resize(640, 560);

    connect(m_pAdd, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedRemove);
    connect(m_pMoveUp, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedMoveUp);
    connect(m_pMoveDown, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedMoveDown);
    connect(m_pReconfig, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedReconfig);
    connect(m_pSave, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedSave);
    connect(m_pLoad, &QPushButton::clicked, this, &CMultiBatch::OnBnClickedLoad);
    connect(ok, &QPushButton::clicked, this, &CMultiBatch::accept);
    connect(cancel, &QPushButton::clicked, this, &CMultiBatch::reject);
}

// Defined here and not in the header, where CBatchBaseDlg is only forward declared: destroying the
// unique_ptr entries needs the complete type.
CMultiBatch::~CMultiBatch() = default;

// The pointers are in To Do order and point into the entries, which keep ownership. They dangle
// once their entry is removed, another batch is loaded or the dialog is cancelled.
std::vector<CBatchBaseSettings*> CMultiBatch::GetEntrySettings() const
{
    std::vector<CBatchBaseSettings*> out;
    for (const auto& e : m_Entries) out.push_back(&e->GetSettings());
    return out;
}

// Empties the entries but not the rows of the list widget; LoadFromFile clears those itself.
void CMultiBatch::DeleteAllEntries()
{
    m_Entries.clear();
}

// Turns the flat table into a tree in one pass. parents[d] holds the latest item at depth d, so a
// row of depth d hangs under parents[d - 1].
void CMultiBatch::BuildTree()
{
    m_pTree->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (std::size_t i = 0; i < std::size(kBatchTree); ++i) {
        const cBatchTreeRow& row = kBatchTree[i];
        QString text = QString::fromUtf8(row.text);
        // The batch name is available only from an object, so a dialog is built for the label and
        // destroyed at once. Rows with their own text, such as "Normalize" or "XOR", skip this.
        if (text.isEmpty() && row.className) {
            // The leaf shows the batch name of its class.
            if (auto dlg = CreateBatchDialog(row.className, row.mode))
                text = QString::fromStdString(dlg->GetBatchName());
        }
        auto* item =
            row.depth == 0 ? new QTreeWidgetItem(m_pTree) : new QTreeWidgetItem(parents[std::size_t(row.depth - 1)]);
        item->setText(0, text);
        item->setData(0, kBatchRowRole, int(i));
        // Drops the items at this depth and below before adding the new one. After the last filter
        // leaf the stack is Operations, Trace transform, Filter, leaf; "Normalize" has depth 2, so
        // it goes under parents[1], Trace transform, and the stack is cut to two and becomes
        // Operations, Trace transform, Normalize.
        parents.resize(std::size_t(row.depth));
        parents.push_back(item);
        if (!row.className) item->setExpanded(true);
    }
    // Comes before the measuring below, so that the nested labels count towards the column width.
    m_pTree->expandAll();
    // Labels whole: the column as wide as its longest label, the tree wide enough to show it.
    m_pTree->resizeColumnToContents(0);
    // Leaves room for the frame on both sides and for the vertical scroll bar. A column of 220
    // with a frame of 1 and a bar of 17 gives 220 + 2 + 17 = 239.
    m_pTree->setMinimumWidth(m_pTree->columnWidth(0) + 2 * m_pTree->frameWidth() +
                             m_pTree->verticalScrollBar()->sizeHint().width());
    m_pTree->scrollToItem(m_pTree->topLevelItem(0));
}

bool CMultiBatch::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pAdd, QStringLiteral("Add the selected operation to the To Do list"));
    AddToolTip(m_pRemove, QStringLiteral("Remove the selected operation from the To Do list"));
    BuildTree();
    // The result is ignored: LoadFromFile shows its own message, and the dialog opens even when
    // the file can't be read.
    if (!m_PendingBatchPath.empty()) LoadFromFile(m_PendingBatchPath);
    return true;
}

// Moves the check box state to or from m_WriteNewFile, in the direction pDX carries, so
// GetWriteNewFile reflects the box only after an exchange that saves.
void CMultiBatch::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Check(pDX, m_pWriteNewFile, m_WriteNewFile);
}

// Escape and closing the window also arrive here in Qt, so they discard the entries just as the
// Cancel button does.
void CMultiBatch::reject()
{
    DeleteAllEntries();
    CExTooltipDialog::reject();
}

// Owns dlg from the call on. If the user doesn't confirm, the return destroys it and neither the
// entries nor the list changes.
void CMultiBatch::AddConfigured(std::unique_ptr<CBatchBaseDlg> dlg, const QString& line)
{
    if (RunBatchEntryDialog(*dlg, false) != IDOK) return;
    dlg->SetBatchMode(1);
    m_Entries.push_back(std::move(dlg));
    m_pList->addItem(line);
}

// The root and the group rows have no class name, so selecting one gets the same message as
// selecting nothing. The list line is the tree label, for example "XOR" for CEventLogic with mode
// 2.
void CMultiBatch::OnBnClickedAdd()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    const cBatchTreeRow* row = item ? &kBatchTree[std::size_t(item->data(0, kBatchRowRole).toInt())] : nullptr;
    if (!row || !row->className) {
        Host().MessageBox("Please select an operation to add to the To Do list.");
        return;
    }
    std::unique_ptr<CBatchBaseDlg> dlg = CreateBatchDialog(row->className, row->mode);
    if (dlg) AddConfigured(std::move(dlg), item->text(0));
}

void CMultiBatch::OnBnClickedRemove()
{
    const int row = m_pList->currentRow();
    if (row < 0 || !m_pList->currentItem()) {
        Host().MessageBox("Please select an item in the To Do list to remove.");
        return;
    }
    // takeItem gives up ownership, so the item must be deleted here. It may also change the
    // current row, which is why row is read once and used for both removals.
    delete m_pList->takeItem(row);
    m_Entries.erase(m_Entries.begin() + row);
}

// Needs a selected row, which both callers check: with row -1 and step 1 the target would be 0 and
// pass the range test. A move past either end does nothing.
void CMultiBatch::MoveSelected(int step)
{
    const int row = m_pList->currentRow();
    const int to = row + step;
    if (to < 0 || to >= m_pList->count()) return;
    QListWidgetItem* item = m_pList->takeItem(row);
    m_pList->insertItem(to, item);
    m_pList->setCurrentRow(to);
    // A swap matches the take and insert above only for neighbours. Moving C up in A B C gives A C
    // B both ways, but moving A by two would give B C A in the list and C B A here, so step must
    // stay 1 or -1.
    std::swap(m_Entries[std::size_t(row)], m_Entries[std::size_t(to)]);
}

void CMultiBatch::OnBnClickedMoveUp()
{
    if (m_pList->currentRow() < 0 || !m_pList->currentItem()) {
        Host().MessageBox("Please select an item in the To Do list to move up.");
        return;
    }
    MoveSelected(-1);
}

void CMultiBatch::OnBnClickedMoveDown()
{
    if (m_pList->currentRow() < 0 || !m_pList->currentItem()) {
        Host().MessageBox("Please select an item in the To Do list to move down.");
        return;
    }
    MoveSelected(1);
}

// Runs the stored dialog again, so it opens with the entry's own object and changes it in place.
// Cancel is hidden and the result ignored, because the entry remains in the list either way. The
// list line keeps its text.
void CMultiBatch::OnBnClickedReconfig()
{
    if (m_Entries.empty()) {
        Host().MessageBox("Add some operations to the To Do list.", MB_ICONERROR);
        return;
    }
    const int row = m_pList->currentRow();
    if (row < 0 || !m_pList->currentItem()) {
        Host().MessageBox("Please select an item in the To Do list to re-configure.");
        return;
    }
    RunBatchEntryDialog(*m_Entries[std::size_t(row)], true);
    m_Entries[std::size_t(row)]->SetBatchMode(1);
}

// StoreMultiBatchFile reports failure by throwing; this turns it into a message and a false
// result, so no standard exception reaches the button handler.
bool CMultiBatch::SaveToFile(const std::string& path)
{
    try {
        StoreMultiBatchFile(GetEntrySettings(), path);
        return true;
    } catch (const std::exception& e) {
        Host().MessageBox(StrFormat("The batch file %s could not be written:\n%s", path.c_str(), e.what()),
                          MB_ICONSTOP);
        return false;
    }
}

void CMultiBatch::OnBnClickedSave()
{
    FileDialogSpec spec;
    spec.title = "Save Multi-Batch configuration file";
    spec.filter = "batch config (*.skmr-batch)|*.skmr-batch||";
    spec.defaultExt = "skmr-batch";
    const std::optional<std::string> path = Host().ChooseSaveFile(spec);
    // No path means the user backed out of the chooser, and nothing is written.
    if (!path || path->empty()) return;
    SaveToFile(*path);
}

// The previous list is gone before the file is opened, so a failed load doesn't bring it back. The
// sink appends straight to m_Entries and the list widget, and whatever was committed before an
// error stays in both.
bool CMultiBatch::LoadFromFile(const std::string& path)
{
    m_pList->clear();
    DeleteAllEntries();
    CMultiBatchDialogSink sink(m_Entries, *m_pList);
    try {
        return LoadMultiBatchFile(path, sink);
    } catch (const CMultiBatchFileError& e) {
        // This error's text is shown as it is; other exceptions are wrapped in a message that
        // names the file.
        Host().MessageBox(e.what(), MB_ICONERROR);
    } catch (const std::exception& e) {
        Host().MessageBox(StrFormat("The batch file %s could not be read whole:\n%s", path.c_str(), e.what()),
                          MB_ICONERROR);
    }
    return false;
}

// Only the first chosen file is used. The filter offers both kinds, and the extension decides
// between replacing the list and adding one operation to it.
void CMultiBatch::OnBnClickedLoad()
{
    FileDialogSpec spec;
    spec.filter = "batch config (*.skmr-batch)|*.skmr-batch; *.skmr-cfg||";
    const std::optional<std::vector<std::string>> paths = Host().ChooseOpenFiles(spec);
    if (!paths || paths->empty()) return;
    // A settings file chosen here adds its operation, as a dropped one does.
    if (GetPathExtension(paths->front()) == ".skmr-cfg") {
        OnDropFiles({paths->front()});
        return;
    }
    LoadFromFile(paths->front());
}

// Handles only the first path. A batch file replaces the list; a settings file names its class,
// whose dialog is then shown for confirmation and appended on OK.
void CMultiBatch::OnDropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty()) return;
    const std::string& path = paths.front();
    const std::string extension = GetPathExtension(path);
    if (extension == ".skmr-batch") {
        LoadFromFile(path);
        return;
    }
    if (extension != ".skmr-cfg") {
        Host().MessageBox("You can only drop a configuration file (.skmr-cfg) onto this dialog.", MB_ICONEXCLAMATION);
        return;
    }
    // A path that doesn't exist is ignored without a message.
    if (!FileExists(path)) return;
    const std::string className = ReadSettingsClassName(path);
    std::unique_ptr<CBatchBaseDlg> dlg = CreateBatchDialog(className);
    // An empty class name matches no table entry, so a file without one also ends here and is
    // reported as holding "no identifier".
    if (!dlg) {
        Host().MessageBox(StrFormat("%s holds the settings of \"%s\", which the multi-process batch cannot run.",
                                    GetPathFileName(path).c_str(),
                                    className.empty() ? "no identifier" : className.c_str()),
                          MB_ICONEXCLAMATION);
        return;
    }
    // Set only while the dialog is being configured, which is how the file's path reaches it. It
    // is emptied afterwards whether the user confirms or cancels, so that an operation added later
    // doesn't pick up the same file.
    PendingConfigPath = path;
    // Taken before the call, because dlg is moved away there.
    const QString line = QString::fromStdString(dlg->GetBatchName());
    AddConfigured(std::move(dlg), line);
    PendingConfigPath.clear();
}

// Accepts anything that carries URLs, as Qt sends no drop event for a drag that was not accepted.
// The kind of file is checked only after the drop, in OnDropFiles, which can then explain a
// refusal.
void CMultiBatch::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMultiBatch::dropEvent(QDropEvent* e)
{
    std::vector<std::string> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    // With no local file among the URLs, such as a link dragged from a browser, the drop is left
    // unaccepted.
    if (paths.empty()) return;
    e->acceptProposedAction();
    OnDropFiles(paths);
}
