/*
 * Runs the spike sorter as a modal wizard whose pages share the sheet's sorter state, scope range
 * and channel writer. nextId picks the route through the pages, and each page refreshes itself in
 * OnSetActive whenever it becomes current. A finish goes through OnFinish or done and ends in
 * CloseKeeping, which keeps the written channels; any other result makes done restore them. The
 * separate preview dialog reads one spike from the document and draws it raw and interpolated,
 * without touching the sorter state.
 */
#include "sorting/FindShapes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPen>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/DataDoc.h"
#include "kit/IntEdit.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "sorting/FindShapesSort.h"
#include "sorting/SpikeShape.h"
#include "view/Skelmora.h"

const char* const kSorterNoNoiseText = "No measure of noise variance possible. Abandoning";

namespace {

const char* const kMemoryQuestion =
    "Your sample rate is so high that decomposing spike mixtures will take a lot of memory.\nIf you intend to use "
    "that facility of the sorter consider using the 'Transform: Reduce frequency' option.\nContinue?";

}   // namespace

// ---- The pages' base ----

CFindShapesPage::CFindShapesPage(CFindShapes* sheet) : m_pSheet(sheet) {}

// Hands out a reference into the sheet, so what one page stores here is what the next page reads.
// The sheet must outlive its pages' use of it.
CSpikeSorter& CFindShapesPage::State() const
{
    return m_pSheet->m_State;
}

CDataDoc& CFindShapesPage::Doc() const
{
    return m_pSheet->Doc();
}

// Every band gets the same pair, maximum in column 0 and minimum in column 1. KeepScopeRange reads
// the pair back in that order.
void CFindShapesPage::ShowScopeRange(CScope* scope, int trace, int bands) const
{
    const auto [max, min] = m_pSheet->ScopeRange(trace);
    CSharedFloatMatrix range(std::uint32_t(bands), 2);
    for (int b = 0; b < bands; ++b) range.Row(std::uint32_t(b)) = std::valarray<float>{max, min};
    scope->SetVerticalAxesPositions(range);
}

void CFindShapesPage::KeepScopeRange(const CScope* scope, int trace) const
{
    // A scope without axis rows leaves the sheet's range as it was. Otherwise the range is stored
    // under this trace, and ScopeRange then returns it in place of the view's axis limits.
    const CSharedFloatMatrix range = scope->GetAxesRanges();
    if (range.GetNumRows() > 0) m_pSheet->SetScopeRange(trace, range.At(0, 0), range.At(0, 1));
}

// ---- The sheet ----

CFindShapes::CFindShapes(CSkelmora* view, QWidget* parent) : QWizard(parent), m_pView(view)
{
    setWindowTitle(tr("Find Shapes"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveCustomButton1, true);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    setButtonText(QWizard::CustomButton1, tr("Finish"));
    // The sheet's Finish stands left of Back: showing it moves no other button, so a second click
    // where Next was never finishes.
    setButtonLayout({QWizard::Stretch, QWizard::CustomButton1, QWizard::BackButton, QWizard::NextButton,
                     QWizard::FinishButton, QWizard::CancelButton});
    // The page constructors run while m_pInstruction is still null, so they must not call
    // SetInstruction; pages set their text in OnSetActive.
    m_pSource = new CFindShapesChooseSource(this);
    m_pPCA = new CFindShapesPCA(this);
    m_pTemplates = new CFindShapesSelectTemplates(this);
    setPage(kSourcePage, m_pSource);
    setPage(kPcaPage, m_pPCA);
    setPage(kTemplatePage, m_pTemplates);
    m_pUnassign = new CFindShapesUnassign(this);
    m_pAssign = new CFindShapesAssign(this);
    setPage(kUnassignPage, m_pUnassign);
    setPage(kAssignPage, m_pAssign);
    m_pInstruction = new QLabel(tr("Press F1 for Quick Instructions"), this);
    m_pInstruction->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    m_pInstruction->setWordWrap(true);
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1) OnFinish();
    });
    // Fires on Back as well as Next, so OnSetActive must cope with being run again on a page
    // already visited. The cast gives null when there is no current page.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (auto* p = qobject_cast<CFindShapesPage*>(page(id))) p->OnSetActive();
        // A page that needs more room grows the window; it must not grow past the screen's edge.
        QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
    });
    ShowFinish(false);
    resize(900, 720);
    // Taken before any page can write to the document, so that Cancel can put the modified flag
    // back to this value.
    m_Writer.SetModifiedBefore(Doc().IsModified());
}

CFindShapes::~CFindShapes() = default;

void CFindShapes::KeepOnScreen()
{
    const QScreen* sc = screen();
    if (!sc || !isVisible()) return;
    const QRect avail = sc->availableGeometry();
    const QSize frame = frameGeometry().size() - size();   // the title bar and borders
    // The minimum size hint is applied last and wins over the screen: on a screen too small for
    // the page the window stays larger than the free area rather than squeezing its controls.
    const QSize want = size().boundedTo(avail.size() - frame).expandedTo(minimumSizeHint());
    if (want != size()) resize(want);
    const QRect f = frameGeometry();
    // The inner max keeps the upper bound of the clamp from falling below the lower one when the
    // window is wider than the screen; the left edge then stays visible. The + 1 is there because
    // QRect::right() is left + width - 1.
    const int x = std::clamp(f.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - f.width()));
    const int y = std::clamp(f.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - f.height()));
    if (x != f.left() || y != f.top()) move(x, y);
}

void CFindShapes::resizeEvent(QResizeEvent* e)
{
    QWizard::resizeEvent(e);
    PlaceInstruction();
}

// At the starting width of 900 the text gets 900 / 2 - 30 = 420 pixels, the upper limit; at 460 or
// less it gets 200. The height depends on the text, so this runs after each new text as well as
// after each resize.
void CFindShapes::PlaceInstruction()
{
    // 5 pixels above the bottom edge, left of the buttons (which take less than the right half), as
    // tall as its wrapped text.
    const int w = std::clamp(width() / 2 - 30, 200, 420);
    const int h = m_pInstruction->heightForWidth(w);
    m_pInstruction->setGeometry(5, height() - h - 5, w, h);
    m_pInstruction->raise();
}

CDataDoc& CFindShapes::Doc() const
{
    return *m_pView->GetDocument();
}

// Loaded templates make the PCA page unnecessary, so the source page then leads straight to the
// templates. The -1 marks the assign page as the last one, where QWizard offers its own Finish
// button.
int CFindShapes::nextId() const
{
    switch (currentId()) {
    case kSourcePage: return m_State.m_bTemplatesLoaded ? kTemplatePage : kPcaPage;
    case kPcaPage: return kTemplatePage;
    case kTemplatePage: return kUnassignPage;
    case kUnassignPage: return kAssignPage;
    default: return -1;
    }
}

void CFindShapes::SetInstruction(const QString& text)
{
    m_pInstruction->setText(text);
    PlaceInstruction();
}

QString CFindShapes::Instruction() const
{
    return m_pInstruction->text();
}

void CFindShapes::ShowFinish(bool show)
{
    if (QAbstractButton* b = button(QWizard::CustomButton1)) b->setVisible(show);
}

// Called from a page's validatePage, so false keeps the wizard on that page. The test for > 0 also
// refuses a variance that is NaN.
bool CFindShapes::PrepareTemplatePage()
{
    m_State.CalcNoiseVariance(Doc());
    if (m_State.m_NoiseVar > 0.0f) return true;
    Host().MessageBox(kSorterNoNoiseText, MB_ICONSTOP);
    return false;
}

void CFindShapes::OnFinish()
{
    // The sheet's own Finish: the PCA and template pages write their result first (a refusal keeps
    // the wizard open with nothing written); on the unassign page the sorted channels are written
    // already. Every page's result then stays and the wizard closes.
    if (currentId() == kPcaPage) {
        if (!m_pPCA->WriteClusterEvents()) return;
    } else if (currentId() == kTemplatePage) {
        if (!m_pTemplates->WriteTemplateEvents()) return;
    } else if (currentId() != kUnassignPage) {
        return;
    }
    CloseKeeping();
}

// Calls QDialog::done directly: this class's own done would validate the page and come back here,
// and QWizard::done would reset the wizard and run the unassign page's clean-up on results that
// are to stay.
void CFindShapes::CloseKeeping()
{
    m_Writer.Keep();
    m_pView->UpdateEventWindows();
    QDialog::done(QDialog::Accepted);
}

void CFindShapes::done(int result)
{
    if (result == QDialog::Accepted) {
        // The last page's Finish: nothing is kept unless the page accepts.
        if (!validateCurrentPage()) return;
        CloseKeeping();
        return;
    }
    // Cancel: the channels the sorter wrote are put back as they were, with the modified flag (the
    // wizard's reset runs the unassign page's clean-up too).
    QWizard::done(result);
    m_Writer.Restore(Doc());   // also tells the analysis windows
}

// Example: on an axis from -100 to 100, spikes between -3 and 5 span 8, less than 0.05 * 200 = 10,
// so the range becomes 5.8 to -3.8. Spikes spanning 10 or more within the axis change nothing.
void CFindShapes::FitScopeRange(int trace, const CSharedFloatMatrix& spikes)
{
    // A fitted range is stored just like one set by the user, so later reads of the same trace
    // keep it too. Another trace starts again from the view's axis.
    if (trace == m_ScopeTrace) return;
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (std::uint32_t i = 0; i < spikes.GetNumRows(); ++i)
        for (std::uint32_t j = 0; j < spikes.GetNumCols(); ++j) {
            const float v = spikes.At(i, j);
            if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
        }
    // False for an empty table, for one with no finite value (lo and hi keep their starting
    // values) and for constant data, none of which gives a usable range.
    if (!(hi > lo)) return;
    const auto [max, min] = ScopeRange(trace);
    if (lo >= min && hi <= max && hi - lo >= 0.05f * (max - min)) return;
    const float spare = 0.1f * (hi - lo);
    SetScopeRange(trace, hi + spare, lo - spare);
}

std::pair<float, float> CFindShapes::ScopeRange(int trace) const
{
    if (trace == m_ScopeTrace) return m_ScopeRange;
    return {float(m_pView->GetTraceAxisMax(trace)), float(m_pView->GetTraceAxisMin(trace))};
}

void RunSpikeSorterWizard(CSkelmora& view)
{
    CDataDoc* doc = view.GetDocument();
    if (!doc) return;
    // The interval is in milliseconds, so the question comes for rates above 50 kHz; at exactly
    // 0.02 ms it is not asked.
    if (doc->GetSampleInterval() < 0.02 && Host().MessageBox(kMemoryQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CFindShapes sheet(&view, view.window());
    sheet.exec();
}

// ---- Preview of the frequency multiplier ----

CFreqMult::CFreqMult(CDataDoc& doc, int chan, int trace, int duration, int preTrig, double axisMax, double axisMin,
                     QWidget* parent)
    : QDialog(parent), m_Doc(doc), m_Chan(chan), m_Trace(trace), m_Duration(duration), m_PreTrig(preTrig)
{
    setWindowTitle(tr("Preview Frequency Multiplier"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(tr("Freq mult"), this), 0, 0);
    m_pFreqMult = new QComboBox(this);
    for (const char* t : {"1", "2", "4", "8", "16", "32"}) m_pFreqMult->addItem(QString::fromLatin1(t));
    // Entry 4 is "16". DrawSpike uses the index as a power of two, so the entries must stay
    // consecutive powers of two starting at 1.
    m_pFreqMult->setCurrentIndex(4);
    m_pFreqMult->setToolTip(tr("Select optimal frequency multiplier to restore spike shape."));
    grid->addWidget(m_pFreqMult, 0, 1);
    grid->addWidget(new QLabel(tr("Event"), this), 0, 2);
    m_pSpikeEdit = new CIntEdit(this);
    // An empty channel still gets the valid range 1 to 1; DrawSpike then finds no such event and
    // draws nothing.
    m_pSpikeEdit->Init(1, std::max(1, doc.GetNumEvents(chan)), 1);
    m_pSpikeEdit->setToolTip(tr("Select ID of spike to examine."));
    grid->addWidget(m_pSpikeEdit, 0, 3);
    m_pScope = new CScope(this);
    m_pScope->setMinimumSize(400, 260);
    m_pScope->SetVerticalAxesPositions(CSharedFloatMatrix(1, 2));
    CSharedFloatMatrix range(1, 2);
    range.Row(0) = std::valarray<float>{float(axisMax), float(axisMin)};
    m_pScope->SetVerticalAxesPositions(range);
    top->addWidget(m_pScope, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pSpikeEdit, &CIntEdit::IntEditChanged, this, [this] { DrawSpike(); });
    connect(m_pFreqMult, &QComboBox::currentIndexChanged, this, [this] { DrawSpike(); });
    connect(m_pScope, &CScope::NeedData, this, [this] { DrawSpike(); });
    DrawSpike();
}

void CFreqMult::DrawSpike()
{
    const int i = m_pSpikeEdit->GetValue() - 1;
    if (i < 0 || i >= m_Doc.GetNumEvents(m_Chan) || m_Duration < 2) return;
    // The pre-trigger is an offset added to the event's start, negative for samples before it. An
    // event at sample 5 with an offset of -10 would begin at -5, so the window begins at 0
    // instead.
    const int start = std::max(m_Doc.GetEventStart(m_Chan, i) + m_PreTrig, 0);
    std::valarray<float> x(static_cast<std::size_t>(m_Duration));
    m_Doc.ReadSamples(m_Trace, start, m_Duration, std::begin(x));
    // Replaced before interpolating, because a NaN or infinity would carry over into the values
    // computed from it.
    for (float& v : x)
        if (!std::isfinite(v)) v = 0.0f;
    m_pScope->ClearDisplay();
    m_Raw.assign(std::begin(x), std::end(x));
    QPen red(QColor(255, 0, 0), 2);
    m_pScope->DrawSweep(m_Raw, 0, &red);
    const int m = 1 << m_pFreqMult->currentIndex();
    const std::valarray<float> u = InterpolateTapered(x, m);
    // Stops at the last raw sample, so both sweeps cover the same time. With 31 samples and a
    // multiplier of 16 that is 30 * 16 + 1 = 481 points; the min guards against a shorter result.
    const std::size_t n = std::min(u.size(), std::size_t((m_Duration - 1) * m + 1));
    m_Interpolated.assign(std::begin(u), std::begin(u) + std::ptrdiff_t(n));
    QPen blue(QColor(0, 0, 255), 2);
    m_pScope->DrawSweep(m_Interpolated, 0, &blue);
}
