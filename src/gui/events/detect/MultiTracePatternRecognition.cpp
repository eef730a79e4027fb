/*
 * Lets the user capture templates from the waveforms behind several event channels and search the
 * data for places where they match. A capture fills the sample vectors in the settings; the
 * template is drawn from them and Analyse is then enabled. Editing the source channels or loading
 * a configuration clears the display and disables Analyse until the next capture. Choosing another
 * primary captures again, while a new frequency multiplier only derives the template anew from the
 * samples already held. The run itself goes through the base's RunDetection, after which the
 * primary count is shown and the controls are refilled.
 */
#include "events/detect/MultiTracePatternRecognition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cfloat>

#include "doc/DataDoc.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "kit/EditEnter.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"
#include "scopes/Scope.h"

CMultiTracePatternRecognition::CMultiTracePatternRecognition(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CMultiTracePatternSettings>(), EAnalysisWnd::MultiTracePatternRecognition,
                       parent)
{
    setWindowTitle(tr("Multi_Trace Template Recognition"));
    SetHideCancel(true);
    SetStaysOpen();
    CMultiTracePatternSettings& s = Settings();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls());
    left->addWidget(CreateRegionBox());
    auto* box = new QGroupBox(tr("Templates"), this);
    m_pSourceChans = new CEditEnter(box);
    m_pPrimary = new QComboBox(box);
    m_pFreqMult = new QComboBox(box);
    for (const char* t : {"1", "2", "4", "8", "16", "32"}) m_pFreqMult->addItem(QString::fromLatin1(t));
    m_pSlack = new CEditEnter(box);
    m_pScaled = new QCheckBox(tr("Optimally scaled/offset"), box);
    m_pMinPk2Pk = new CEditEnter(box);
    m_pAllowedError = new CEditEnter(box);
    m_pGoodness = new CEditEnter(box);
    m_pPrimaryCount = new QLineEdit(box);
    m_pPrimaryCount->setReadOnly(true);
    m_pCaptureButton = new QPushButton(tr("Capture"), box);
    CDlgForm(*this, box, &m_Form)
        .Row({{"Source chans", m_pSourceChans,
               "Source event channels marking trace templates, in order of match. Make sure parent traces are set "
               "correctly.",
               FormText(s.m_strSourceChans)},
              {nullptr, m_pCaptureButton,
               "Capture templates from parent trace waveforms of first events in specified event channels"}})
        .Row(
            {{"Primary template", m_pPrimary},
             {"Freq mult", m_pFreqMult, "On-the-fly sample-rate frequency multiplier for matching template to data. "}})
        .Row({{"Search slack (ms)", m_pSlack, "Allowed timing slack in search for matches to secondary templates",
               FormFloat(s.m_fSearchSlack, 0.0f, FLT_MAX)},
              {nullptr, m_pScaled, "Scale and offset the template to achieve the best possible fit",
               FormCheck(s.m_bScaled)}})
        .Row({{"Minimum pk-2-pk", m_pMinPk2Pk, nullptr, FormFloat(s.m_fMinPk2Pk, 0.0f, FLT_MAX)},
              {"Primary count", m_pPrimaryCount, "Count of matches to primary template"}})
        .Row({{"Allowed error ", m_pAllowedError, "Enter the allowed error metric for data matches to the template.",
               FormFloat(s.m_fAllowedError, 1e-5f, FLT_MAX)},
              {"Goodness-of-fit (= 100/error)", m_pGoodness,
               "Enter the required goodness-of-fit for data matches to the template.",
               FormFloat(s.m_fGoodnessOfFit, 1e-5f, FLT_MAX)}});
    left->addWidget(box);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    left->addWidget(m_pAnalyseButton);
    left->addLayout(CreateBatchButtonRow());
    m_pScope = new CScope(this);
    m_pScope->setMinimumSize(320, 240);
    top->addWidget(m_pScope, 1);

    connect(m_pCaptureButton, &QPushButton::clicked, this, &CMultiTracePatternRecognition::OnCapture);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CMultiTracePatternRecognition::OnAnalyse);
    connect(m_pScope, &CScope::NeedData, this, &CMultiTracePatternRecognition::DrawTemplate);
    connect(static_cast<CEditEnter*>(m_pSourceChans), &CEditEnter::KillFocus, this,
            &CMultiTracePatternRecognition::OnSourceChansEdited);
    connect(m_pPrimary, &QComboBox::activated, this, &CMultiTracePatternRecognition::OnPrimaryChanged);
    connect(m_pFreqMult, &QComboBox::activated, this, [this](int index) {
        // Entry i stands for 2 to the power i, so index 3 gives 8. The clamp keeps the shift
        // within 1 to 32.
        Settings().m_nFreqMult = 1 << std::clamp(index, 0, 5);
        // Before a capture the multiplier is only stored, as there are no samples to derive a
        // template from.
        if (Settings().m_fCaptured.empty()) return;
        Settings().DeriveTemplate();
        DrawTemplate();
    });
    // Uses the state carried by the signal, because m_bScaled in the settings is not updated until
    // the next UpdateData(true).
    connect(m_pScaled, &QCheckBox::clicked, this, [this](bool on) { m_pMinPk2Pk->setEnabled(on); });
    connect(static_cast<CEditEnter*>(m_pAllowedError), &CEditEnter::KillFocus, this, [this] {
        const float old = Settings().m_fAllowedError;
        if (!UpdateData(true) || old == Settings().m_fAllowedError) return;
        // Error and goodness are kept as a reciprocal pair: an allowed error of 4 sets goodness to
        // 25, and a goodness of 50 sets the error to 2. The form gives both a lower bound of 1e-5,
        // which keeps zero out of the division. The comparison with the old value stops an
        // unedited field from rewriting its partner.
        Settings().m_fGoodnessOfFit = 100.0f / Settings().m_fAllowedError;
        UpdateData(false);
    });
    connect(static_cast<CEditEnter*>(m_pGoodness), &CEditEnter::KillFocus, this, [this] {
        const float old = Settings().m_fGoodnessOfFit;
        if (!UpdateData(true) || old == Settings().m_fGoodnessOfFit) return;
        Settings().m_fAllowedError = 100.0f / Settings().m_fGoodnessOfFit;
        UpdateData(false);
    });
    // A loaded configuration needs a new capture.
    connect(m_pLoadButton, &QPushButton::clicked, this, [this] {
        ClearCapture();
        m_pMinPk2Pk->setEnabled(Settings().m_bScaled != 0);
        // The inverse of the shift in the multiplier handler: a multiplier of 8 has log2 3 and
        // selects entry 3. The clamp keeps the index on an existing entry.
        m_pFreqMult->setCurrentIndex(std::clamp(int(std::log2(Settings().m_nFreqMult)), 0, 5));
    });
    // The hook is stored in settings owned by this dialog's base, so the captured this is used
    // within the dialog's own object. The count is ignored; repaint draws at once instead of
    // waiting for the event loop, which a long operation would hold up.
    s.m_Hooks.count = [this](int c) {
        if (m_pDestEdit) m_pDestEdit->repaint();
        (void)c;
    };
    // Comes last, when the controls, connections and hook it may touch exist.
    UseDocument(doc);
}

CMultiTracePatternRecognition::~CMultiTracePatternRecognition() = default;

CMultiTracePatternSettings& CMultiTracePatternRecognition::Settings() const
{
    return static_cast<CMultiTracePatternSettings&>(EventSettings());
}

bool CMultiTracePatternRecognition::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    AddToolTip(m_pScope, tr("Shows the current recognition template."));
    AddToolTip(m_pAnalyseButton, tr("Initiate the search for template matches."));
    // Has to precede UpdateData(false) and the copy into m_OldSources, so that the controls and
    // the baseline for later edits both reflect the loaded values.
    LoadPendingConfig();
    UpdateData(false);
    m_OldSources = Settings().m_strSourceChans;
    m_pMinPk2Pk->setEnabled(Settings().m_bScaled != 0);
    // There is no template yet; OnCapture enables the button.
    m_pAnalyseButton->setEnabled(false);
    m_pFreqMult->setCurrentIndex(std::clamp(int(std::log2(Settings().m_nFreqMult)), 0, 5));
    return true;
}

void CMultiTracePatternRecognition::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    m_Form.Run(pDX);
}

void CMultiTracePatternRecognition::ClearCapture()
{
    // Only the controls are reset. The sample vectors in the settings stay, so it is the disabled
    // button that holds back a run with the old template.
    m_pAnalyseButton->setEnabled(false);
    m_pPrimary->clear();
    m_pScope->ClearDisplay();
    m_pPrimaryCount->clear();
    m_pPrimaryCount->repaint();
}

void CMultiTracePatternRecognition::OnSourceChansEdited()
{
    if (!UpdateData(true)) return;
    // Losing focus with the text unchanged must not throw away a capture.
    if (Settings().m_strSourceChans == m_OldSources) return;
    m_OldSources = Settings().m_strSourceChans;
    ClearCapture();
}

void CMultiTracePatternRecognition::OnCapture()
{
    if (!UpdateData(true) || !CheckDoc(true)) return;
    CMultiTracePatternSettings& s = Settings();
    // Index 0 makes the first listed channel the primary, matching the selection set below. A
    // failed capture returns before the list, plot or buttons are touched.
    if (!s.Capture(*GetDoc(), 0)) return;
    // The captured text becomes the new baseline; otherwise the next focus loss could see a
    // difference and clear the fresh capture.
    m_OldSources = s.m_strSourceChans;
    // The first character decides the label style for the whole list.
    const bool numbers = !s.m_strSourceChans.empty() && std::isdigit(static_cast<unsigned char>(s.m_strSourceChans[0]));
    m_pPrimary->clear();
    // Channels are zero-based. Channel 27 reads "28" when the user typed numbers, and "b (28)"
    // otherwise, since 27 % 26 is 1 and the letters wrap after z.
    for (int c : s.m_sourceChans)
        m_pPrimary->addItem(numbers ? QString::number(c + 1)
                                    : QStringLiteral("%1 (%2)").arg(QChar('a' + c % 26)).arg(c + 1));
    m_pPrimary->setCurrentIndex(0);
    DrawTemplate();
    m_pFreqMult->setEnabled(true);
    m_pAnalyseButton->setEnabled(true);
}

void CMultiTracePatternRecognition::OnPrimaryChanged(int index)
{
    if (!GetDoc()) return;
    // The index is a position in the source list, not a channel number. If the capture fails, the
    // earlier plot stays.
    if (Settings().Capture(*GetDoc(), index)) DrawTemplate();
}

void CMultiTracePatternRecognition::DrawTemplate()
{
    const CMultiTracePatternSettings& s = Settings();
    const int n = int(s.m_fTemplate.size());
    const int m = std::max(1, s.m_nFreqMult);
    // Spare bins lie at both ends: 120 captured samples with 10 spare leave 100. The size is cast
    // to int first, so an empty capture gives zero or a negative number, caught below, and not a
    // huge unsigned one.
    const int k = int(s.m_fCaptured.size()) - 2 * s.m_nSpareBins;
    m_pScope->ClearDisplay();
    // The display is already cleared, so too short a template leaves it blank.
    if (k < 5 || n < 5) return;
    const auto [lo, hi] = std::minmax_element(s.m_fTemplate.begin(), s.m_fTemplate.end());
    CSharedFloatMatrix range(1, 2);
    // One row for the single axis, top value first. The range comes from the derived template
    // alone, and the captured sweep is drawn on the same scale.
    range.Row(0) = std::valarray<float>{*hi, *lo};
    m_pScope->SetVerticalAxesPositions(range);
    // Leaves off the last m - 1 points so that both sweeps cover the same span. With m = 4 and n =
    // 400 it draws 397 points, which is 99 gaps of 4 plus 1, as for 100 captured samples.
    m_pScope->DrawSweep(s.m_fTemplate.data(), unsigned(std::max(2, n - (m - 1))), 0, nullptr);
    if (m > 1) {
        const QPen red(QColor(255, 0, 0), 1);
        // Starts past the leading spare bins. With a multiplier of 1 this overlay is skipped.
        m_pScope->DrawSweep(s.m_fCaptured.data() + s.m_nSpareBins, unsigned(k), 0, &red);
    }
}

void CMultiTracePatternRecognition::OnAnalyse()
{
    // The order matters: the controls are read first, then the document is checked, and the lock
    // test comes last, on the destination just read.
    if (!UpdateData(true) || !CheckDoc(true) || IsDestChanLocked()) return;
    CMultiTracePatternSettings& s = Settings();
    if (s.m_fTemplate.empty()) {
        Host().MessageBox(kNeedTemplateText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDataDoc* doc = GetDoc();
    // The error text is shared, so it is emptied before the run to keep earlier messages out of
    // the report at the end.
    numerics::ProcessErrorText().clear();
    RunDetection(s, doc->GetFilesToProcess(IsBatchMode()), doc);
    // Valid only after RunDetection, which works on this same settings object.
    m_pPrimaryCount->setText(QString::number(s.m_nPrimaryCount));
    m_pPrimaryCount->repaint();
    // The run can change the event channels, so the controls are refilled from the document before
    // errors are shown.
    InitFromDoc();
    ShowProcessErrors();
}
