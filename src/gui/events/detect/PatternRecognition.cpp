/*
 * Runs the window that builds a recognition template, shows it in a scope and searches a recording
 * with it. Working state lives in the settings object: m_fCaptured holds the captured samples with
 * spare bins at both ends, and m_fTemplate the waveform that is matched. A template arrives by
 * capture, loading, retrieval or averaging, and each of these paths ends in DrawTemplate.
 * OnAnalyse refuses to start without a template and leaves the matches and error counts that "From
 * avg" and "Error hist" use. UpdateData(true) has to come before the settings are used, and
 * UpdateData(false) after code has changed them.
 */
#include "events/detect/PatternRecognition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>

#include "app/BatchBaseSettings.h"
#include "doc/DataDoc.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/TemplateErrorHist.h"
#include "events/detect/TemplateMatching.h"
#include "events/edit/EventOperationRunner.h"
#include "kit/EditEnter.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

// Controls are built first, then the signals and the settings hooks are connected, and UseDocument
// comes last, so that whatever it sets off finds them all in place.
CPatternRecognition::CPatternRecognition(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CPatternRecognitionSettings>(), EAnalysisWnd::PatternRecognition, parent)
{
    setWindowTitle(tr("Template Recognition"));
    SetHideCancel(true);
    SetStaysOpen();
    CPatternRecognitionSettings& s = Settings();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls());
    left->addWidget(CreateRegionBox());

    auto* tbox = new QGroupBox(tr("Template"), this);
    m_pStartCursor = new CEditEnter(tbox);
    m_pEndCursor = new CEditEnter(tbox);
    m_pCaptureButton = new QPushButton(tr("Capture"), tbox);
    m_pFromAvgButton = new QPushButton(tr("From avg"), tbox);
    m_pRetrieveButton = new QPushButton(tr("Retrieve"), tbox);
    m_pListButton = new QPushButton(tr("List"), tbox);
    m_pTemplateLoadButton = new QPushButton(tr("Load"), tbox);
    m_pFreqMult = new QComboBox(tbox);
    // The position in the list is the power of two: item 3 is "8" = 1 << 3. SelectFreqMult and
    // OnFreqMultChange both convert that way, so the items must stay consecutive powers of two
    // starting at 1.
    for (const char* t : {"1", "2", "4", "8", "16", "32"}) m_pFreqMult->addItem(QString::fromLatin1(t));
    // The bindings given here, such as FormInt and FormFloat, are collected in m_Form, which
    // DoDataExchange runs. A field bound this way needs no DDX line of its own. The frequency
    // multiplier has no binding, hence SelectFreqMult.
    CDlgForm(*this, tbox, &m_Form)
        .Row({{"Start cursor", m_pStartCursor, "Enter ID of start cursor.", FormInt(s.m_nStartCursor)},
              {"End cursor", m_pEndCursor, "Enter ID of end cursor.", FormInt(s.m_nEndCursor)}})
        .Row({{nullptr, m_pCaptureButton, "Capture a cursor-defined template from the selected data trace."},
              {nullptr, m_pFromAvgButton,
               "Generate a template from the average waveform of all recognized template-match patterns in the "
               "channel"}})
        .Row({{nullptr, m_pRetrieveButton,
               "Retrieve a template stored in an event channel in a previous recognition process."},
              {nullptr, m_pListButton, "List the raw data values of the current template as text."}})
        .Row({{nullptr, m_pTemplateLoadButton, "Load a configuration or deprecated pattern file."},
              {"Freq mult", m_pFreqMult,
               "On-the-fly sample-rate frequency multiplier for matching template to data. Only available for "
               "Captured templates (not Retrieved)"}});
    left->addWidget(tbox);

    auto* mbox = new QGroupBox(tr("Matching"), this);
    auto* mlayout = new QVBoxLayout(mbox);
    auto* typeRow = new QHBoxLayout;
    // The order of the buttons is the value of m_nTemplateType, since DoDataExchange moves it by
    // index.
    FormRadios(*this, mbox, m_pType, {"Fixed", "Adaptive", "Optimally scaled/offset"},
               {"Search for data that matches the exact template within the allowed error tolerance.",
                "Continuously update the template as matching events are found.",
                "Search for data that matches the template within the allowed error tolerance after it has been "
                "optimally scaled and shifted."},
               typeRow);
    mlayout->addLayout(typeRow);
    auto* fields = new QWidget(mbox);
    m_pAllowedError = new CEditEnter(fields);
    m_pGoodness = new CEditEnter(fields);
    m_pAvg = new CEditEnter(fields);
    m_pMinPk2Pk = new CEditEnter(fields);
    m_pErrorHistButton = new QPushButton(tr("Error hist"), fields);
    m_pGoodnessTrace = new QCheckBox(tr("Goodness-of-fit"), fields);
    m_pTemplateTrace = new QCheckBox(tr("Template"), fields);
    m_pMatchOnly = new QCheckBox(tr("Write match-only file"), fields);
    m_pCount = new QLineEdit(fields);
    m_pCount->setReadOnly(true);
    CDlgForm(*this, fields, &m_Form)
        .Row({{"Allowed error", m_pAllowedError, "Enter the allowed error metric for data matches to the template.",
               FormFloat(s.m_fAllowedError, 1e-5f, FLT_MAX)},
              {"Goodness-of-fit (= 100/error)", m_pGoodness,
               "Enter the required goodness-of-fit for data matches to the template.",
               FormFloat(s.m_fGoodnessOfFit, 1e-5f, FLT_MAX)}})
        .Row({{"avg", m_pAvg,
               "Enter the number of event waveforms that will be accumulated into the template adaptive average.",
               FormInt(s.m_nAdaptiveAvg, 1, 64)},
              {"Min pk-2-pk", m_pMinPk2Pk,
               "The pk-2-pk data value within event must be at least this big for event to be accepted.",
               FormFloat(s.m_fMinPk2Pk, 0.0f, FLT_MAX)}})
        .Row({{nullptr, m_pGoodnessTrace, "Write the goodness-of-fit metric as a data trace. ",
               FormCheck(s.m_bGoodnessTrace)},
              {nullptr, m_pTemplateTrace, "Write the template as a data trace during events, as zero outside events.",
               FormCheck(s.m_bTemplateTrace)}})
        .Row({{nullptr, m_pMatchOnly,
               "Write a single-trace file that only contains events and data which match the template",
               FormCheck(s.m_bMatchOnlyFile)},
              {nullptr, m_pErrorHistButton, "Show a histogram of template error throughout analysis region."}})
        .Row({{"count", m_pCount}});
    mlayout->addWidget(fields);
    left->addWidget(mbox);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    left->addWidget(m_pAnalyseButton);
    left->addLayout(CreateBatchButtonRow());

    m_pScope = new CScope(this);
    m_pScope->setMinimumSize(320, 240);
    top->addWidget(m_pScope, 1);

    connect(m_pCaptureButton, &QPushButton::clicked, this, &CPatternRecognition::OnCapture);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CPatternRecognition::OnAnalyse);
    connect(m_pFromAvgButton, &QPushButton::clicked, this, &CPatternRecognition::OnTemplateFromAverage);
    connect(m_pRetrieveButton, &QPushButton::clicked, this, &CPatternRecognition::OnRetrieve);
    connect(m_pListButton, &QPushButton::clicked, this, &CPatternRecognition::OnListTemplate);
    connect(m_pErrorHistButton, &QPushButton::clicked, this, &CPatternRecognition::OnErrorHist);
    connect(m_pTemplateLoadButton, &QPushButton::clicked, this, &CPatternRecognition::OnLoad);
    // The base's Load reads settings files only; this one reads pattern files too.
    m_pLoadButton->hide();
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex.
    // SelectFreqMult can therefore set the list without OnFreqMultChange deriving the template
    // again and dropping the matches.
    connect(m_pFreqMult, &QComboBox::activated, this, &CPatternRecognition::OnFreqMultChange);
    connect(m_pScope, &CScope::NeedData, this, &CPatternRecognition::DrawTemplate);
    for (QRadioButton* r : m_pType)
        connect(r, &QRadioButton::clicked, this, [this] {
            // The new type has to reach the settings first, because EnableTypeControls decides
            // from m_nTemplateType and not from the buttons.
            UpdateData(true);
            EnableTypeControls();
        });
    connect(m_pGoodnessTrace, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    // Allowed error and goodness-of-fit are two views of one value, goodness = 100 / error, so an
    // error of 4 shows a goodness of 25. Whichever field was edited rewrites the other. The lower
    // limit of 1e-5 in the form keeps zero out of the division.
    connect(static_cast<CEditEnter*>(m_pAllowedError), &CEditEnter::KillFocus, this, [this] {
        const float old = Settings().m_fAllowedError;
        // The old value is taken before UpdateData overwrites it. Leaving the field unchanged
        // stops here, so merely passing through does not recompute the partner from a rounded
        // text.
        if (!UpdateData(true) || old == Settings().m_fAllowedError) return;
        Settings().m_fGoodnessOfFit = 100.0f / Settings().m_fAllowedError;
        UpdateData(false);
    });
    connect(static_cast<CEditEnter*>(m_pGoodness), &CEditEnter::KillFocus, this, [this] {
        const float old = Settings().m_fGoodnessOfFit;
        if (!UpdateData(true) || old == Settings().m_fGoodnessOfFit) return;
        Settings().m_fAllowedError = 100.0f / Settings().m_fGoodnessOfFit;
        UpdateData(false);
    });
    // The run reports through these hooks while it holds the GUI thread. repaint() draws the count
    // at once, where update() would wait for the event loop.
    s.m_Hooks.count = [this](int c) {
        m_pCount->setText(QString::number(c));
        m_pCount->repaint();
    };
    // Shows a template that changes during the run. The vertical range is not worked out again
    // here; DrawTemplate does that after the run.
    s.m_Hooks.templateChanged = [this](const std::vector<float>& t) {
        m_pScope->ClearDisplay();
        m_pScope->DrawSweep(t, 0, nullptr);
    };
    UseDocument(doc);
}

CPatternRecognition::~CPatternRecognition() = default;

// The cast holds because the constructor hands the base a CPatternRecognitionSettings.
CPatternRecognitionSettings& CPatternRecognition::Settings() const
{
    return static_cast<CPatternRecognitionSettings&>(EventSettings());
}

// A pending configuration is loaded before the template is derived and before the controls are
// filled, so that both reflect it.
bool CPatternRecognition::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    CPatternRecognitionSettings& s = Settings();
    // A parent trace the document does not have falls back to the first: trace 5 in a document of
    // four traces becomes 0. A configure-only window keeps the number it was given.
    if (CDataDoc* doc = GetDoc();
        doc && !IsConfigureOnly() && (s.m_ParentTrace < 0 || s.m_ParentTrace >= doc->GetNumTraces()))
        s.m_ParentTrace = 0;
    AddToolTip(m_pScope, tr("Shows the current recognition template."));
    AddToolTip(m_pAnalyseButton, tr("Initiate the search for template matches."));
    LoadPendingConfig();
    if (IsConfigureOnly()) {
        m_pGoodnessTrace->setEnabled(false);
        m_pTemplateTrace->setEnabled(false);
    }
    // Rebuilds m_fTemplate from the captured samples; without a capture there is nothing to derive
    // from.
    if (s.m_nTemplateLen > 0 && !s.m_fCaptured.empty()) s.DeriveTemplate();
    m_pFromAvgButton->setEnabled(false);
    m_pErrorHistButton->setEnabled(false);
    // Analyse starts disabled. Capturing, retrieving or loading a template enables it, except in a
    // configure-only window.
    m_pAnalyseButton->setEnabled(false);
    m_pFreqMult->setEnabled(!s.m_fCaptured.empty());
    UpdateData(false);
    SelectFreqMult();
    EnableTypeControls();
    DrawTemplate();
    return true;
}

void CPatternRecognition::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    DDX_RadioIndex(pDX, m_pType, 3, Settings().m_nTemplateType);
    m_Form.Run(pDX);
}

// Sets the buttons that depend on the template type, on the last run and on the destination
// channel. It reads the settings, so they must be current. The histogram is not offered for scaled
// templates, and the averaging count applies to adaptive ones.
void CPatternRecognition::EnableTypeControls()
{
    const int type = Settings().m_nTemplateType;
    // The counts of the last run stand while its results do, also when it found no match.
    m_pErrorHistButton->setEnabled(type != CPatternRecognitionSettings::kScaled && m_bHaveRun);
    m_pAvg->setEnabled(type == CPatternRecognitionSettings::kAdaptive);
    // Retrieve needs a channel whose type can hold a template. The clamp keeps the index inside
    // the channel array whatever number the settings hold.
    if (CDataDoc* doc = GetDoc())
        m_pRetrieveButton->setEnabled(CPatternRecognitionSettings::IsTemplateChanType(
            doc->GetEventChan(std::clamp(Settings().GetDestChan(), 0, kMaxEventChans - 1))->GetType()));
    else
        m_pRetrieveButton->setEnabled(false);
}

// Finds the list position for the stored multiplier: 8 equals 1 << 3 and selects item 3. A value
// that is not a power of two from 1 to 32 leaves the selection as it was.
void CPatternRecognition::SelectFreqMult()
{
    const int m = Settings().m_nFreqMult;
    for (int i = 0; i < 6; ++i)
        if (m == 1 << i) m_pFreqMult->setCurrentIndex(i);
}

// Called when the template, the view or the destination channel changes, since matches of the
// earlier state must not be averaged into a new template. The histogram counts stay in the
// settings, but their button is off until the next run.
void CPatternRecognition::ResultsStale()
{
    Settings().m_matches.clear();
    m_bHaveRun = false;
    m_pFromAvgButton->setEnabled(false);
    m_pErrorHistButton->setEnabled(false);
}

// Draws the current template and, over it in red, the captured samples when a sample-rate
// multiplier is in use. It does not clear the scope, so callers that replace a template call
// ClearDisplay first. Templates of fewer than 5 points are not drawn.
void CPatternRecognition::DrawTemplate()
{
    const CPatternRecognitionSettings& s = Settings();
    const int m = std::max(1, s.m_nFreqMult);
    const int n = int(s.m_fTemplate.size());
    // The capture carries m_nSpareBins extra samples at each end: 120 samples with 10 spare bins
    // leave k = 100 to draw.
    const int k = int(s.m_fCaptured.size()) - 2 * s.m_nSpareBins;
    if (n < 5) return;
    const auto [lo, hi] = std::minmax_element(s.m_fTemplate.begin(), s.m_fTemplate.end());
    CSharedFloatMatrix range(1, 2);
    range.Row(0) = std::valarray<float>{*hi, *lo};
    m_pScope->SetVerticalAxesPositions(range);
    // With a multiplier m the last m - 1 points are left off: 200 points at m = 4 draw 197. At
    // least 2 are kept, so 5 points at m = 8 still draw 2.
    const int drawn = std::max(2, n - (m - 1));
    m_pScope->DrawSweep(s.m_fTemplate.data(), unsigned(std::min(n, drawn)), 0, nullptr);
    // The list is enabled while the template comes from a capture. After loading, retrieving or
    // averaging it is disabled, which also keeps an unrelated capture from being drawn over the
    // template.
    if (m > 1 && k >= 5 && m_pFreqMult->isEnabled()) {
        const QPen red(QColor(255, 0, 0), 1);
        m_pScope->DrawSweep(s.m_fCaptured.data() + s.m_nSpareBins, unsigned(k), 0, &red);
    }
}

// Takes the template between the two chosen cursors of the followed view, or of the active view if
// none is followed. Each refusal returns before CaptureFromTimes, so the earlier template stays.
void CPatternRecognition::OnCapture()
{
    if (!UpdateData(true) || !CheckDoc(true)) return;
    CPatternRecognitionSettings& s = Settings();
    CSkelmora* view = GetActiveViewFollowed();
    if (!view) view = GetActiveSkelmora();
    if (!view || view->GetNumVertCursors() < 2) {
        Host().MessageBox("Must have at least 2 cursors on screen to mark capture boundry", MB_OK);
        return;
    }
    const int n = view->GetNumVertCursors();
    // Cursor IDs count from 1 on screen, and the view's index from 0, hence the - 1 below. With 3
    // cursors the IDs 1 to 3 are accepted.
    for (int id : {s.m_nStartCursor, s.m_nEndCursor})
        if (id < 1 || id > n) {
            Host().MessageBox(StrFormat("There is no vertical cursor %d on screen.", id), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    const double ta = view->GetVertCursorTime(s.m_nStartCursor - 1), tb = view->GetVertCursorTime(s.m_nEndCursor - 1);
    // The cursors may stand in either order: start at 30 and end at 10 give t0 = 10 and t1 = 30.
    // The test for an empty stretch follows the narrowing to float, so two times that differ only
    // in double precision are refused too.
    const float t0 = float(std::min(ta, tb)), t1 = float(std::max(ta, tb));
    if (t0 >= t1) {
        Host().MessageBox("one cursor must be before the other", MB_OK);
        m_pAnalyseButton->setEnabled(false);
        return;
    }
    if (!s.CaptureFromTimes(*GetDoc(), t0, t1)) return;
    m_pFreqMult->setEnabled(true);
    m_pScope->ClearDisplay();
    DrawTemplate();
    m_pAnalyseButton->setEnabled(!IsConfigureOnly());
}

// Checks come first, then the run, then the window is brought in line with what the run left in
// the document and the settings. The run works on the settings directly, so the controls must be
// read successfully before it.
void CPatternRecognition::OnAnalyse()
{
    if (!UpdateData(true) || !CheckDoc(true) || IsDestChanLocked()) return;
    CPatternRecognitionSettings& s = Settings();
    if (s.m_fTemplate.empty()) {
        Host().MessageBox(kNeedTemplateText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsBatchMode() && (s.m_bGoodnessTrace || s.m_bTemplateTrace)) {
        Host().MessageBox("Save error/template are for diagnostic (immediate) use and cannot be used in Batch mode. "
                          "Cancelling",
                          MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDataDoc* doc = GetDoc();
    s.m_bInteractive = true;
    // Emptied so that ShowProcessErrors reports on this run alone.
    numerics::ProcessErrorText().clear();
    // The run clears the match-only request, written or refused (in a batch, after the first file);
    // the box is cleared with it, before anything reads the controls back into the settings.
    const bool matchOnlyAsked = s.m_bMatchOnlyFile != 0;
    RunDetection(s, doc->GetFilesToProcess(IsBatchMode()), doc);
    s.m_bInteractive = false;
    if (matchOnlyAsked) {
        s.m_bMatchOnlyFile = 0;
        m_pMatchOnly->setChecked(false);
    }
    ShowProcessErrors();
    InitFromDoc();
    UpdateData(false);
    m_pRetrieveButton->setEnabled(true);
    // Without matches "From avg" says that there is nothing to average.
    m_bHaveRun = true;
    m_pFromAvgButton->setEnabled(true);
    // Has to follow the setting of m_bHaveRun, which decides whether the error histogram is
    // offered.
    EnableTypeControls();
    m_pScope->ClearDisplay();
    DrawTemplate();
}

// Replaces the template by the average of the last run's matches. The matches are kept, so the
// button stays usable. On failure the template and the display are left alone.
void CPatternRecognition::OnTemplateFromAverage()
{
    CPatternRecognitionSettings& s = Settings();
    if (!s.TemplateFromAverage()) return;
    m_pFreqMult->setEnabled(false);
    m_pScope->ClearDisplay();
    DrawTemplate();
}

// Reads the controls first so that the destination channel is the one now shown. A failed
// retrieval returns before any control changes.
void CPatternRecognition::OnRetrieve()
{
    CDataDoc* doc = GetDoc();
    if (!doc || !UpdateData(true)) return;
    if (!Settings().RetrieveFrom(*doc, Settings().GetDestChan())) return;
    UpdateData(false);
    SelectFreqMult();
    m_pFreqMult->setEnabled(false);
    // The matches of the last run belong to the template just replaced.
    ResultsStale();
    EnableTypeControls();
    // The retrieved template is ready to run, as a captured or loaded one is.
    m_pAnalyseButton->setEnabled(!IsConfigureOnly() && !Settings().m_fTemplate.empty());
    m_pScope->ClearDisplay();
    DrawTemplate();
}

// Writes one row per point with the index from 0 and two decimals: point 7 with value 1.234 is
// listed as 7 and 1.23.
void CPatternRecognition::OnListTemplate()
{
    const std::vector<float>& t = Settings().m_fTemplate;
    if (t.empty()) {
        Host().MessageBox("Template not defined", MB_OK);
        return;
    }
    std::string text = "Template waveform\r\n";
    for (std::size_t i = 0; i < t.size(); ++i) text += StrFormat("%3d\t%.2f\r\n", int(i), t[i]);
    Host().ShowReport("Template", text);
}

void CPatternRecognition::OnErrorHist()
{
    CPatternRecognitionSettings& s = Settings();
    CTemplateErrorHist dlg(this);
    // The histogram window works on the settings' own array, without a copy. That array outlives
    // it because DoModal returns before this method ends.
    dlg.m_pCounts = s.m_nErrorHist.data();
    dlg.m_nCounts = CPatternRecognitionSettings::kHistBins;
    dlg.m_fCursorError = s.m_fAllowedError;
    if (dlg.DoModal() != IDOK) return;
    // On OK the cursor's position becomes the allowed error, and goodness is recomputed to keep
    // the pair consistent: an error of 5 gives 20.
    s.m_fAllowedError = dlg.m_fCursorError;
    s.m_fGoodnessOfFit = 100.0f / s.m_fAllowedError;
    UpdateData(false);
}

// Settings files and the older pattern files take separate loaders, chosen by
// IsTemplateSettingsFile. A cancelled choice, a failed load, a mismatch or an exception returns
// before the controls, the scope and the last results are touched.
void CPatternRecognition::OnLoad()
{
    FileDialogSpec spec;
    spec.title = "Load configuration file";
    spec.filter = "config (*.skmr-cfg)|*.skmr-cfg|deprecated pattern file (*.ptn)|*.ptn||";
    spec.defaultExt = "skmr-cfg";
    const auto chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    const std::string path = chosen->front();
    CPatternRecognitionSettings& s = Settings();
    try {
        if (IsTemplateSettingsFile(path)) {
            if (!LoadSettingsFile(s, path) || s.m_LoadMismatch) return;
        } else {
            s.LoadPatternFile(path);
        }
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_OK | MB_ICONSTOP);
        return;
    }
    UpdateData(false);
    SelectFreqMult();
    // Disabled before DrawTemplate, which tests this state to decide on the red overlay.
    m_pFreqMult->setEnabled(false);
    ResultsStale();
    EnableTypeControls();
    m_pAnalyseButton->setEnabled(!IsConfigureOnly() && !s.m_fTemplate.empty());
    m_pScope->ClearDisplay();
    DrawTemplate();
}

void CPatternRecognition::OnFreqMultChange(int index)
{
    CPatternRecognitionSettings& s = Settings();
    // The clamp keeps the shift within 0 to 5, so an index of -1 gives multiplier 1. Without a
    // capture the multiplier is just stored, as there is nothing to derive from.
    s.m_nFreqMult = 1 << std::clamp(index, 0, 5);
    if (s.m_fCaptured.empty()) return;
    s.DeriveTemplate();
    ResultsStale();
    m_pScope->ClearDisplay();
    DrawTemplate();
}

// Matches of the earlier view must not be averaged in the new one, so they are dropped.
void CPatternRecognition::OnActiveViewChanged()
{
    CEventWndBaseDlg::OnActiveViewChanged();
    ResultsStale();
    SelectFreqMult();
    EnableTypeControls();
}

// The type of the new channel decides whether a template can be retrieved from it, so the controls
// are set again.
void CPatternRecognition::OnEventChanChanged(int id, int chan)
{
    CEventWndBaseDlg::OnEventChanChanged(id, chan);
    ResultsStale();
    EnableTypeControls();
}
