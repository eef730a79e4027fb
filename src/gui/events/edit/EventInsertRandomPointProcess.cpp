/*
 * Gathers the parameters of a generated event series and, on Apply, inserts it into the dialog's
 * document. OnInitDialog derives some defaults from that document, DoDataExchange moves and
 * range-checks the values, and EnableControls enables the edits that suit the chosen distribution
 * and window. Radio clicks pass through the settings first, because EnableControls reads only
 * those. Both OK and Apply refuse a minimum interval that is not below the maximum, and Apply also
 * asks before it overwrites events.
 */
#include "events/edit/EventInsertRandomPointProcess.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "doc/DataDoc.h"
#include "events/edit/EventPointProcessSettings.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "view/RadioIndex.h"

CEventInsertRandomPointProcess::CEventInsertRandomPointProcess(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CEventInsertRandomPointProcessSettings>(), parent)
{
    setWindowTitle(tr("Insert Point-Process Events"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    // Takes the member pointer by reference so that the new edit is stored in it, and uses two
    // grid columns: the label at col, the edit at col + 1.
    auto edit = [&](CEditEnter*& e, const QString& text, int row, int col) {
        e = new CEditEnter(this);
        grid->addWidget(new QLabel(text, this), row, col);
        grid->addWidget(e, row, col + 1);
    };
    edit(m_pNumChansEdit, tr("Number of channels to write"), 0, 0);
    edit(m_pMeanEdit, tr("mean"), 1, 0);
    edit(m_pSDEdit, tr("s.d./shape"), 2, 0);
    edit(m_pMaxEdit, tr("max"), 3, 0);
    edit(m_pMinEdit, tr("min"), 4, 0);
    edit(m_pStartTimeEdit, tr("Start time:"), 5, 0);
    edit(m_pUserStartEdit, tr("Start"), 1, 2);
    edit(m_pUserEndEdit, tr("End"), 2, 2);
    edit(m_pCountEdit, tr("Count"), 3, 2);
    layout->addLayout(grid);
    // The three choices share the dialog: each is a button group of its own.
    auto radios = [&](QRadioButton** r, const QStringList& texts) {
        auto* row = new QHBoxLayout;
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < texts.size(); ++i) {
            r[i] = new QRadioButton(texts[i], this);
            group->addButton(r[i], i);
            row->addWidget(r[i]);
            connect(r[i], &QRadioButton::clicked, this, [this] {
                UpdateData(true);
                EnableControls();
            });
        }
        layout->addLayout(row);
    };
    radios(m_pWindow, {tr("whole file"), tr("visible screen"), tr("user time"), tr("fixed number")});
    radios(m_pFirst, {tr("Fixed start"), tr("Expectation"), tr("Random")});
    // The position of a button becomes m_Distribution, which EnableControls compares with the
    // settings' constants. Reordering the texts here without the constants would select a
    // different distribution; the window buttons above follow the same rule.
    radios(m_pDistribution, {tr("Poisson"), tr("Gamma"), tr("Gaussian"), tr("uniform"), tr("Regular")});
    QHBoxLayout* buttons = CreateBatchButtonRow();
    m_pApplyButton = new QPushButton(tr("Apply"), this);
    buttons->insertWidget(buttons->indexOf(m_pOkButton), m_pApplyButton);
    // Closing does not take back events that Apply has already inserted, so the button is not
    // called Cancel.
    m_pCancelButton->setText(tr("Close"));
    connect(m_pApplyButton, &QPushButton::clicked, this, &CEventInsertRandomPointProcess::OnBnClickedApply);
    layout->addLayout(buttons);
}

CEventInsertRandomPointProcessSettings& CEventInsertRandomPointProcess::Settings() const
{
    return static_cast<CEventInsertRandomPointProcessSettings&>(EventSettings());
}

bool CEventInsertRandomPointProcess::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    CEventInsertRandomPointProcessSettings& s = Settings();
    if (m_pDoc) {
        // These values replace what the settings held before. The duration becomes the upper limit
        // for the user end time, and the minimum interval becomes two samples: a sample interval
        // of 0.0001 gives 0.0002. The destination starts at the first free channel.
        s.m_UserEndMax = float(m_pDoc->GetDuration());
        s.m_MinInterval = float(2.0 * m_pDoc->GetSampleInterval());
        s.m_DestChan = m_pDoc->EventChans().GetFirstFreeEventChan();
    }
    AddToolTip(m_pOkButton, tr("Insert events and close dialog"));
    AddToolTip(m_pCancelButton, tr("Close dialog. This does NOT write any events."));
    AddToolTip(m_pApplyButton, tr("Insert events without closing dialog."));
    AddToolTip(m_pDistribution[1], tr("Event intervals follow a gamma distribution with specified mean and shape."));
    AddToolTip(m_pStartTimeEdit, tr("Datum time for first event in regular series relative to insertion window"));
    AddToolTip(m_pNumChansEdit, tr("Number of event channels to write, advancing destination by 1 each time. NOTE: "
                                   "will overwrite any channel contents."));
    AddToolTip(m_pFirst[0], tr("First event occurs at start time."));
    AddToolTip(m_pFirst[1], tr("First event occurs at start time adjusted by value drawn from distribution, relative "
                               "to mean of distribution."));
    AddToolTip(m_pFirst[2], tr("First event occurs at random time between start of data region and start time "
                               "(uniform distribution)."));
    // Shows the document's defaults in the edits. The pending configuration is loaded afterwards
    // so that the defaults do not overwrite it, and the enabled state is set last, from the final
    // settings.
    UpdateData(false);
    LoadPendingConfig();
    EnableControls();
    return true;
}

void CEventInsertRandomPointProcess::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventInsertRandomPointProcessSettings& s = Settings();
    DDX_Text(pDX, m_pNumChansEdit, s.m_NumChans);
    DDV_MinMaxInt(pDX, m_pNumChansEdit, s.m_NumChans, 1, 999);
    DDX_Text(pDX, m_pMeanEdit, s.m_Mean);
    DDV_MinMaxFloat(pDX, m_pMeanEdit, s.m_Mean, 1e-5f, FLT_MAX);
    DDX_Text(pDX, m_pSDEdit, s.m_SDShape);
    DDV_MinMaxFloat(pDX, m_pSDEdit, s.m_SDShape, 1e-7f, FLT_MAX);
    DDX_Text(pDX, m_pMaxEdit, s.m_MaxInterval);
    DDV_MinMaxFloat(pDX, m_pMaxEdit, s.m_MaxInterval, 1e-7f, FLT_MAX);
    DDX_Text(pDX, m_pMinEdit, s.m_MinInterval);
    DDV_MinMaxFloat(pDX, m_pMinEdit, s.m_MinInterval, 1e-7f, FLT_MAX);
    DDX_RadioIndex(pDX, m_pWindow, 4, s.m_Window);
    DDX_Text(pDX, m_pStartTimeEdit, s.m_StartTime);
    DDV_MinMaxFloat(pDX, m_pStartTimeEdit, s.m_StartTime, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pUserStartEdit, s.m_UserStart);
    DDV_MinMaxFloat(pDX, m_pUserStartEdit, s.m_UserStart, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pCountEdit, s.m_FixedNumber);
    DDV_MinMaxInt(pDX, m_pCountEdit, s.m_FixedNumber, 1, 100000000);
    DDX_RadioIndex(pDX, m_pFirst, 3, s.m_FirstRule);
    DDX_Text(pDX, m_pUserEndEdit, s.m_UserEnd);
    // The upper limit is not fixed: it is the document's duration, stored by OnInitDialog before
    // the values are first shown there.
    DDV_MinMaxFloat(pDX, m_pUserEndEdit, s.m_UserEnd, 0.1f, s.m_UserEndMax);
    DDX_RadioIndex(pDX, m_pDistribution, 5, s.m_Distribution);
}

void CEventInsertRandomPointProcess::EnableControls()
{
    // A call made while the constructor is still building the form, before this edit exists, has
    // no effect.
    if (!m_pMeanEdit) return;
    const CEventInsertRandomPointProcessSettings& s = Settings();
    using S = CEventInsertRandomPointProcessSettings;
    // Poisson, for example, leaves mean, maximum, minimum and the first-event choice enabled and
    // disables s.d./shape. Regular leaves only the mean of these, as its intervals do not vary.
    const int d = s.m_Distribution;
    m_pMeanEdit->setEnabled(d != S::kUniform);
    m_pSDEdit->setEnabled(d == S::kGamma || d == S::kGaussian);
    m_pMaxEdit->setEnabled(d != S::kRegular);
    m_pMinEdit->setEnabled(d != S::kRegular);
    for (QRadioButton* r : m_pFirst) r->setEnabled(d != S::kRegular);
    m_pUserStartEdit->setEnabled(s.m_Window == S::kUserTime);
    m_pUserEndEdit->setEnabled(s.m_Window == S::kUserTime);
    m_pCountEdit->setEnabled(s.m_Window == S::kFixedNumber);
}

void CEventInsertRandomPointProcess::accept()
{
    if (!UpdateData(true)) return;
    // Equal values are refused too: 0.5 for both leaves no range to draw intervals from. The
    // dialog stays open so that the entries can be corrected.
    if (Settings().m_MinInterval >= Settings().m_MaxInterval) {
        AfxMessageBox(QString::fromUtf8(kMinNotBelowMaxText));
        return;
    }
    CEventBaseDlg::accept();
}

void CEventInsertRandomPointProcess::OnBnClickedApply()
{
    if (!m_pDoc) return;
    // The channels asked about are those the edits hold now.
    if (!UpdateData(true)) return;
    const CEventInsertRandomPointProcessSettings& s = Settings();
    // Looks for events in the channels about to be written: destination 10 with 3 channels checks
    // 10, 11 and 12. The range is cut off at kMaxEventChans, and a negative destination checks
    // nothing.
    for (int d = s.m_DestChan; d >= 0 && d < s.m_DestChan + s.m_NumChans && d < kMaxEventChans; ++d) {
        if (m_pDoc->GetNumEvents(d) == 0) continue;
        if (AfxMessageBox(tr("Note: this will overwrite existing events in this channel. Proceed?"), MB_YESNO) != IDYES)
            return;
        // One question covers the whole range, so the search ends at the first channel that holds
        // events. Answering no leaves the function before anything is written.
        break;
    }
    if (s.m_MinInterval >= s.m_MaxInterval) {
        AfxMessageBox(QString::fromUtf8(kMinNotBelowMaxText));
        return;
    }
    if (IsBatchMode())
        AfxMessageBox(tr("This will insert events into the current document.\nBatch apply is only activated by clicking OK."));
    // Reached only after the exchange, the overwrite question and the interval check have passed,
    // so a refusal leaves the document unchanged. InitFromDoc follows because the insertion
    // changes what the channels hold.
    InsertRandomPointProcess(*m_pDoc, s);
    InitFromDoc();
}
