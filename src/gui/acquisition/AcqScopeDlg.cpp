#include "acquisition/AcqScopeDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "acquisition/AcqView.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "platform/PageMemory.h"
#include "scopes/AcqScope.h"
#include "view/VertAxis.h"

CAcqScopeDlg::CAcqScopeDlg(CAcqView& view) : CFixMinSizeDlg(&view), m_pView(&view)
{
    setWindowTitle(QStringLiteral("Scope (Real-Time)"));
    setWindowFlag(Qt::Window);
    setModal(false);
    // The dialog must not delete itself on closing, because the view still holds a pointer to it;
    // ShowScopeDlg clears that pointer and then schedules the deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* top = new QGridLayout(this);
    auto* trigger = new QGroupBox(QStringLiteral("Trigger"), this);
    auto* grid = new QGridLayout(trigger);
    m_pAuto = new QRadioButton(QStringLiteral("auto"), trigger);
    m_pThreshold = new QRadioButton(QStringLiteral("data threshold"), trigger);
    m_pTrace = new CTraceEdit(trigger);
    m_pPositive = new QRadioButton(QStringLiteral("positive"), trigger);
    m_pNegative = new QRadioButton(QStringLiteral("negative"), trigger);
    m_pLevel = new QLineEdit(trigger);
    // Radio buttons exclude each other among those with the same parent. The layouts give each
    // pair its own parent widget, so choosing a slope does not clear the source.
    auto* source = new QWidget(trigger);
    auto* sourceRow = new QHBoxLayout(source);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->addWidget(m_pAuto);
    sourceRow->addWidget(m_pThreshold);
    auto* slope = new QWidget(trigger);
    auto* slopeRow = new QHBoxLayout(slope);
    slopeRow->setContentsMargins(0, 0, 0, 0);
    slopeRow->addWidget(m_pPositive);
    slopeRow->addWidget(m_pNegative);
    grid->addWidget(new QLabel(QStringLiteral("Source"), trigger), 0, 0);
    grid->addWidget(source, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Trace"), trigger), 1, 0);
    grid->addWidget(m_pTrace, 1, 1);
    if (m_pTrace->GetSpin()) grid->addWidget(m_pTrace->GetSpin(), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Slope"), trigger), 2, 0);
    grid->addWidget(slope, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Level"), trigger), 3, 0);
    grid->addWidget(m_pLevel, 3, 1);
    m_pStore = new QCheckBox(QStringLiteral("store"), this);
    const auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // The id is stored as the object name, which is how Button finds a control later.
        b->setObjectName(QString::number(id));
        // Without this, pressing Return in the level edit could also click one of the dialog's
        // buttons.
        b->setAutoDefault(false);
        return b;
    };
    m_pClear = button("Clear", IDC_CLEAR);
    m_pLessPre = button("<", IDC_LESS_PRE);
    m_pMorePre = button(">", IDC_MORE_PRE);
    m_pLonger = button("><", IDC_LONGER);
    m_pShorter = button("<>", IDC_SHORTER);
    m_pCopy = button("Copy", IDC_COPY);
    m_pClose = button("Close", IDC_CLOSE);
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_pStore, 0, 0);
    buttons->addWidget(m_pClear, 0, 1);
    buttons->addWidget(new QLabel(QStringLiteral("Rel trigger"), this), 1, 0, 1, 2);
    buttons->addWidget(m_pLessPre, 2, 0);
    buttons->addWidget(m_pMorePre, 2, 1);
    buttons->addWidget(new QLabel(QStringLiteral("Duration"), this), 3, 0, 1, 2);
    buttons->addWidget(m_pLonger, 4, 0);
    buttons->addWidget(m_pShorter, 4, 1);
    buttons->addWidget(m_pCopy, 5, 0);
    buttons->addWidget(m_pClose, 5, 1);
    // The frame only reserves space in the layout. The scope is a child of the dialog, and
    // resizeEvent places it over the frame.
    m_pFrame = new QWidget(this);
    m_pFrame->setMinimumSize(300, 200);
    top->addWidget(trigger, 0, 0);
    top->addLayout(buttons, 1, 0);
    top->addWidget(m_pFrame, 0, 1, 3, 1);
    top->setColumnStretch(1, 1);
    top->setRowStretch(2, 1);

    AddToolTip(m_pAuto, QStringLiteral("Auto trigger so next sweep starts as soon as previous sweep finishes"));
    AddToolTip(m_pThreshold,
               QStringLiteral("Trigger when data waveform of selected trace crosses threshold in selected direction"));
    AddToolTip(m_pTrace, QStringLiteral("Set the data trace which acts as the trigger"));
    AddToolTip(m_pPositive, QStringLiteral("Trigger off positive-going threshold crossing"));
    AddToolTip(m_pNegative, QStringLiteral("Trigger off negative-going threshold crossing"));
    AddToolTip(m_pLevel,
               QStringLiteral("Set the trigger threshold level, or drag the threshold marker in the display"));
    AddToolTip(m_pStore, QStringLiteral("Check to superimpose sweeps"));
    AddToolTip(m_pClear, QStringLiteral("Clear the display"));
    AddToolTip(m_pLessPre, QStringLiteral("Reduce the amount of pre-trigger data displayed"));
    AddToolTip(m_pMorePre, QStringLiteral("Increase the amount of pre-trigger data displayed"));
    AddToolTip(m_pLonger, QStringLiteral("Increase the duration of the display"));
    AddToolTip(m_pShorter, QStringLiteral("Reduce the duration of the display"));
    AddToolTip(m_pCopy, QStringLiteral("Copy the display to the clipboard as a bitmap"));

    // The scope window in the frame's place.
    m_pScope = new CAcqScope(this);
    m_pScope->setObjectName(QStringLiteral("GraphWnd"));
    m_pScope->SetView(&view);
    m_pScope->CreateAxes();
    m_pScope->ResetBuffers();
    CVertAxis* axis0 = view.GetAxis(view.GetTraceAxis(0));
    // The first threshold is a tenth of the maximum of trace 0's axis, so 10 for an axis that ends
    // at 100, or 0 if there is no axis.
    m_fThreshold = axis0 ? float(0.1 * axis0->m_Max) : 0.0f;
    m_pScope->AddHorzLine(0, m_fThreshold, 0x0000FF, 0, 1, true, true);
    // Times are in milliseconds relative to the trigger, so the first sweep runs from -2 to 2 with
    // the trigger in the middle.
    m_pScope->SetSweepDuration(4.0f, false);
    m_pScope->SetSweepStart(-2.0f, false);
    m_pScope->SetEditsReadOnly(true);
    m_pTrace->Init(0, view.GetNumTraces() - 1, false, QStringLiteral("trigger"));

    connect(m_pClear, &QPushButton::clicked, this, [this] { m_pScope->ClearSweeps(); });
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setImage(m_pScope->grab().toImage()); });
    connect(m_pLessPre, &QPushButton::clicked, this, [this] { OnLessPre(); });
    connect(m_pMorePre, &QPushButton::clicked, this, [this] { OnMorePre(); });
    connect(m_pLonger, &QPushButton::clicked, this, [this] { ScaleDuration(2.0f); });
    connect(m_pShorter, &QPushButton::clicked, this, [this] { ScaleDuration(0.5f); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnClose(); });
    // The line moves only when the typed level is accepted; a refused text leaves it where it was.
    connect(m_pLevel, &QLineEdit::editingFinished, this, [this] {
        if (UpdateData(true)) m_pScope->SetHorzLinePos(0, m_fThreshold);
    });
    connect(m_pTrace, &CTraceEdit::TraceChanged, this,
            [this](int, int trace) { m_pScope->SetHorzLineTrace(0, trace); });
    // The reverse path, from a dragged line to the edit. Setting a line edit's text from code does
    // not emit editingFinished, so the drag does not come back through the handler above.
    connect(m_pScope, &CScopeBase::HorzLineDropped, this, [this](int index) {
        if (index != 0) return;
        m_fThreshold = m_pScope->GetHorzLinePos(0);
        UpdateData(false);
    });
    UpdateData(false);
    UpdateShiftButtons();
    resize(700, 420);
}

// m_pView is null if the view has already detached. It is told only when the dialog goes first, so
// that it does not keep a dead pointer.
CAcqScopeDlg::~CAcqScopeDlg()
{
    if (m_pView) m_pView->ScopeDlgGone();
}

bool CAcqScopeDlg::OnInitDialog()
{
    CFixMinSizeDlg::OnInitDialog();
    UpdateData(false);
    return true;
}

// ReadControlsQuietly reads the same controls for every block, so a control added here for saving
// must be added there too.
void CAcqScopeDlg::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        m_nTrigSource = m_pThreshold->isChecked() ? 1 : 0;
        m_nSlope = m_pNegative->isChecked() ? 1 : 0;
        m_bSuperimpose = m_pStore->isChecked() ? 1 : 0;
    } else {
        (m_nTrigSource == 1 ? m_pThreshold : m_pAuto)->setChecked(true);
        (m_nSlope == 1 ? m_pNegative : m_pPositive)->setChecked(true);
        m_pStore->setChecked(m_bSuperimpose != 0);
    }
    DDX_Text(pDX, m_pLevel, m_fThreshold);
}

int CAcqScopeDlg::GetTrigTrace() const
{
    // A negative trace number becomes 0, so the scope is always given a usable lower bound.
    return std::max(0, m_pTrace->GetTrace());
}

QPushButton* CAcqScopeDlg::Button(int id) const
{
    // An id that matches none of these buttons gives null, which the caller has to check.
    for (QPushButton* b : {m_pClear, m_pLessPre, m_pMorePre, m_pLonger, m_pShorter, m_pCopy, m_pClose})
        if (b->objectName() == QString::number(id)) return b;
    return nullptr;
}

// This runs for every block, perhaps while the user is typing, so it must not go through
// UpdateData and its messages. On the way to 120, a text of 12 already triggers at 12, while the
// line in the display waits for the edit to finish.
void CAcqScopeDlg::ReadControlsQuietly()
{
    m_nTrigSource = m_pThreshold->isChecked() ? 1 : 0;
    m_nSlope = m_pNegative->isChecked() ? 1 : 0;
    m_bSuperimpose = m_pStore->isChecked() ? 1 : 0;
    bool ok = false;
    const float level = m_pLevel->text().trimmed().toFloat(&ok);
    // toFloat returns 0 on failure, so without this test a lone minus sign would move the
    // threshold to 0.
    if (ok) m_fThreshold = level;
}

// The samples are not copied: the function passed on reads straight from the block, which the view
// releases from its ring as soon as this call returns. It must therefore not be kept for later
// use.
void CAcqScopeDlg::AddBlock(const std::uint8_t* block, int n)
{
    if (!m_pView || n <= 0) return;
    ReadControlsQuietly();
    const CAcqView* view = m_pView;
    const auto value = [view, block](int t, int i) { return view->GetSampleValue(block, t, i); };
    const bool keep = m_bSuperimpose != 0;
    if (m_nTrigSource == 1)
        m_pScope->ProcessBuf(unsigned(n), value, GetTrigTrace(), m_fThreshold, m_nSlope, keep);
    else
        m_pScope->ProcessBuf(unsigned(n), value, keep);
}

void CAcqScopeDlg::FollowViewScaling()
{
    m_pScope->ViewChangedVertDisp();
}

void CAcqScopeDlg::OnChannelsChanged()
{
    if (!m_pView) return;
    // The trace limit is the highest index, not the count: four traces give 3. Axes and buffers
    // are then rebuilt in the same order as in the constructor, since both depend on the set of
    // traces.
    m_pTrace->SetMaxTrace(m_pView->GetNumTraces() - 1);
    m_pScope->CreateAxes();
    m_pScope->ResetBuffers();
}

// Each click moves the start by a tenth of the duration and leaves the duration alone. From -2
// with a duration of 4 it goes to -1.6, so 1.6 ms remain before the trigger.
void CAcqScopeDlg::OnLessPre()
{
    const float start = m_pScope->GetSweepStart(), duration = m_pScope->GetSweepDuration();
    m_pScope->SetSweepStart(start + duration / 10.0f, false);
    m_pScope->update();
    UpdateShiftButtons();
}

void CAcqScopeDlg::OnMorePre()
{
    const float start = m_pScope->GetSweepStart(), duration = m_pScope->GetSweepDuration();
    // The opposite step: from -2 with a duration of 4 the start goes to -2.4, leaving 1.6 ms after
    // the trigger.
    m_pScope->SetSweepStart(start - duration / 10.0f, false);
    m_pScope->update();
    UpdateShiftButtons();
}

// Each button is judged by where its next step would land. With a duration of 4, "<" is enabled at
// -0.8 but not at -0.4, which would reach 0; ">" is enabled at -3.2 but not at -3.6, which would
// reach -4. The small tolerance keeps float rounding from allowing that last step.
void CAcqScopeDlg::UpdateShiftButtons()
{
    const float start = m_pScope->GetSweepStart(), duration = m_pScope->GetSweepDuration();
    // "<" while a further step still leaves the trigger inside; ">" while it leaves some sweep after it.
    m_pLessPre->setEnabled(start + duration / 10.0f < -1e-6f);
    m_pMorePre->setEnabled(start - duration / 10.0f > -duration + 1e-6f);
    m_pLonger->setEnabled(CanLengthen());
}

// A doubled sweep must fit the recording it is cut from (a longer one could never fill), stay an
// int count of samples, and leave its buffers (one per trace, the sweep copy and its points) within
// the machine's memory.
bool CAcqScopeDlg::CanLengthen() const
{
    if (!m_pView) return false;
    const double dt = m_pView->GetSampleInterval();
    // Written as a negation so that a NaN interval is refused along with zero and negative ones.
    if (!(dt > 0.0)) return false;
    // Both lengths are counted in samples. At 0.1 ms per sample, doubling a 4 ms sweep gives 80,
    // while a 5 s recording holds 50000.
    const double doubled = double(float(double(m_pScope->GetSweepDuration() * 2.0f) / dt));
    const double recording = std::floor(m_pView->GetRecordingSpanMs() / dt + 0.5);
    if (!(doubled < double(std::numeric_limits<int>::max() - 256)) || doubled > recording) return false;
    // With two traces, each sample costs 8 bytes in the trace buffers, 4 in the sweep copy and 8
    // for its point, so 80 intervals with 81 samples need 1620 bytes.
    const double bytes = (doubled + 1.0) * (double(m_pView->GetNumTraces()) * sizeof(float) + sizeof(float) + 8.0);
    return !ExceedsPhysicalMemory(bytes);
}

void CAcqScopeDlg::ScaleDuration(float factor)
{
    // Checked again here because the recording length or sample interval may have changed since
    // the button was last enabled.
    if (factor > 1.0f && !CanLengthen()) return;
    const float start = m_pScope->GetSweepStart(), duration = m_pScope->GetSweepDuration();
    // Keeping the ratio leaves the trigger at the same relative place: -2 of 4 is -0.5, so a
    // doubled sweep of 8 starts at -4. A zero duration would divide by zero and uses 0 instead.
    const float ratio = duration > 0.0f ? start / duration : 0.0f;
    m_pScope->SetSweepDuration(duration * factor, false);
    m_pScope->SetSweepStart(ratio * m_pScope->GetSweepDuration(), false);
    // The start rounded to whole samples may land on -duration (a sweep of one interval from half an
    // interval before the trigger): the trigger needs the sample after the crossing in the sweep.
    const int n = m_pScope->GetSweepLength();
    // A sweep of n samples spans n - 1 intervals, so at most n - 2 may come before the trigger.
    // With 5 samples over 4 ms and 4 of them before it, the start is pulled back to -3; with 2
    // samples it becomes 0.
    if (n >= 2 && m_pScope->GetPreTrigger() > n - 2)
        m_pScope->SetSweepStart(-float(n - 2) * m_pScope->GetSweepDuration() / float(n - 1), false);
    m_pScope->update();
    UpdateShiftButtons();
}

// The scope is in no layout, so it is placed by hand from the frame's corner to 20 pixels short of
// the right and bottom edges. A window 700 wide with the frame at 200 gives it 480. A very small
// window still gets a size of at least 1, and a resize before both widgets exist is ignored.
void CAcqScopeDlg::resizeEvent(QResizeEvent* e)
{
    CFixMinSizeDlg::resizeEvent(e);
    if (!m_pScope || !m_pFrame) return;
    const QPoint tl = m_pFrame->geometry().topLeft();
    m_pScope->setGeometry(tl.x(), tl.y(), std::max(1, width() - 20 - tl.x()), std::max(1, height() - 20 - tl.y()));
}

void CAcqScopeDlg::OnClose()
{
    // A local copy is used because ShowScopeDlg detaches the view and so sets m_pView to null.
    // OnScopeClosed has to come first, while the view still holds the dialog.
    CAcqView* view = m_pView;
    if (view) {
        view->OnScopeClosed();
        view->ShowScopeDlg(false);   // destroys this dialog
    }
}

void CAcqScopeDlg::closeEvent(QCloseEvent* e)
{
    // The window's close box acts as Close; the view deletes the dialog later, on its own thread.
    e->ignore();
    // The call is tied to this dialog as its context, so Qt drops it if the dialog is destroyed
    // before the event loop gets to it.
    QMetaObject::invokeMethod(
        this, [this] { OnClose(); }, Qt::QueuedConnection);
}
