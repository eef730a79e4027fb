/*
 * Lets the user pick event parameters and hands the list to the code that makes it. DoDataExchange
 * moves values between the controls and the one settings object behind Settings(); List and Save
 * read the controls first and stop if that fails. The same settings then go to RunEventOperation
 * or WriteEventList, with m_bListMode telling the two buttons apart. The Enable and Show methods
 * derive the state of controls from the settings alone, so the settings must be up to date before
 * they run.
 */
#include "events/analysis/EventList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/FileUtils.h"
#include "app/ProcessErrorReport.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "kit/DlgForm.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "numerics/ProcessErrors.h"
#include "view/RadioIndex.h"

namespace {

using S = CEventListSettings;

// Two check boxes a row, in the order of the choices from first to last.
void ChoiceRows(CExTooltipDialog& dlg, QGroupBox* box, std::array<QCheckBox*, S::kNumChoices>& checks, int first,
                int last)
{
    CDlgForm form(dlg, box);
    // The step of two pairs neighbours, and an odd count leaves the last box alone in its row: 0
    // to 4 gives 0-1, 2-3 and 4. The boxes must already exist, since the form is given the
    // pointers in checks.
    for (int c = first; c <= last; c += 2) {
        if (c + 1 <= last)
            form.Row({{nullptr, checks[std::size_t(c)]}, {nullptr, checks[std::size_t(c + 1)]}});
        else
            form.Row({{nullptr, checks[std::size_t(c)]}});
    }
}

}   // namespace

// The base class is handed a CEventListSettings here, and this is what makes the cast in
// Settings() valid. The controls get their values later, in OnInitDialog.
CEventList::CEventList(QWidget* parent) : CEventBaseDlg(std::make_unique<CEventListSettings>(), parent)
{
    setWindowTitle(QStringLiteral("Event Parameter List"));
    setObjectName(QStringLiteral("CEventList"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(QStringLiteral("Event chan 1"), QStringLiteral("Event chan 2")));

    auto* options = new QHBoxLayout;
    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeLayout = new QHBoxLayout(time);
    FormRadios(*this, time, m_pTimeUnit, {"ms", "s"}, {"List times in milliseconds", "List times in seconds"},
               timeLayout);
    auto* tags = new QGroupBox(QStringLiteral("Events"), this);
    auto* tagLayout = new QHBoxLayout(tags);
    FormRadios(*this, tags, m_pTagFilter, {"All", "Tagged", "Not tagged"},
               {"List every event", "List only tagged events", "List only events that are not tagged"}, tagLayout);
    m_pTextHdr = new QCheckBox(QStringLiteral("Text hdr"), this);
    AddToolTip(m_pTextHdr, QStringLiteral("Check to write a title and column names above the list"));
    options->addWidget(time);
    options->addWidget(tags);
    options->addWidget(m_pTextHdr);
    layout->addLayout(options);

    auto* groups = new QHBoxLayout;
    auto* events = new QGroupBox(QStringLiteral("Event-specific params"), this);
    auto* dataBox = new QGroupBox(QStringLiteral("Data value params"), this);
    // The index of a box is its choice number, which DoDataExchange relies on to match m_pChoices
    // with m_Choices. The handler captures c by value, so each box keeps its own number after the
    // loop has ended.
    for (int c = 0; c < S::kNumChoices; ++c) {
        QCheckBox* check =
            new QCheckBox(QString::fromLatin1(S::ChoiceCaption(c)), c < S::kFirstTraceChoice ? events : dataBox);
        m_pChoices[std::size_t(c)] = check;
        connect(check, &QCheckBox::clicked, this, [this, c] { OnChoiceClicked(c); });
    }
    ChoiceRows(*this, events, m_pChoices, 0, S::kFirstTraceChoice - 1);
    ChoiceRows(*this, dataBox, m_pChoices, S::kFirstTraceChoice, S::kNumChoices - 1);
    groups->addWidget(events);
    groups->addWidget(dataBox);
    layout->addLayout(groups);

    m_pGapsNote = new QLabel(QStringLiteral("Note: gaps in parent trace report as 0-value."), this);
    m_pGapsNote->hide();
    layout->addWidget(m_pGapsNote);

    auto* buttons = new QHBoxLayout;
    // The Batch box is made by a function passed into the row, so m_pBatchCheck is set only by
    // this call and the connect below has to follow it.
    FormButtonRow(*this, this, buttons,
                  {FormWidget([this](QWidget* p) { return m_pBatchCheck = new QCheckBox(QStringLiteral("Batch"), p); }),
                   FormButton(
                       "List", "Show the list of event parameters in a results window", [this] { OnBnClickedList(); },
                       &m_pListButton),
                   FormButton(
                       "Save", "Save the list of event parameters to a text file", [this] { OnBnClickedSave(); },
                       &m_pSaveListButton),
                   FormButton(
                       "OK", "Close dialog.", [this] { accept(); }, &m_pOkButton),
                   FormButton(
                       "Close", "Close dialog.", [this] { reject(); }, &m_pCloseButton)});
    connect(m_pBatchCheck, &QCheckBox::clicked, this, &CEventList::OnBnClickedBatch);
    layout->addLayout(buttons);

    if (m_pTraceEdit)
        connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int trace) { OnTraceChanged(trace); });
}

CEventListSettings& CEventList::Settings() const
{
    return static_cast<CEventListSettings&>(EventSettings());
}

// UpdateData(false) fills the controls from the settings once the base is ready. The three calls
// after it then set the enabled and visible states that depend on channel, trace and choices.
bool CEventList::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    UpdateData(false);
    EnableSecondChan();
    EnablePCs();
    ShowGapsNote();
    return true;
}

void CEventList::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventListSettings& s = Settings();
    DDX_RadioIndex(pDX, m_pTimeUnit, 2, s.m_TimeUnit);
    DDX_RadioIndex(pDX, m_pTagFilter, 3, s.m_TagFilter);
    DDX_Check(pDX, m_pTextHdr, s.m_TextHdr);
    for (int c = 0; c < S::kNumChoices; ++c) DDX_Check(pDX, m_pChoices[std::size_t(c)], s.m_Choices[std::size_t(c)]);
}

// The click has changed only the box, so the settings are read back before EnableSecondChan asks
// them. Choices that do not use the second channel cannot change its state and are skipped.
void CEventList::OnChoiceClicked(int choice)
{
    if (!UpdateData(true)) return;
    if (S::ChoiceNeedsSecondChan(choice)) EnableSecondChan();
}

void CEventList::EnableSecondChan()
{
    if (m_pSecondEdit) m_pSecondEdit->EnableWindow(Settings().NeedsSecondChan());
}

// The channel number is tested against its range before it is used to fetch the channel, and
// without a document the result is simply false. Disabling a box does not clear its tick.
void CEventList::EnablePCs()
{
    const CEventListSettings& s = Settings();
    const bool weights = m_pDoc && s.m_SourceChan >= 0 && s.m_SourceChan < kMaxEventChans &&
                         m_pDoc->GetEventChan(s.m_SourceChan)->HasExtraValues();
    for (int c = S::kPC1; c <= S::kPC3; ++c) m_pChoices[std::size_t(c)]->setEnabled(weights && s.m_ParentTrace >= 0);
}

// One data segment means an unbroken trace, so the note needs at least two. The trace number is
// checked first because it may be negative or beyond the document's traces.
void CEventList::ShowGapsNote()
{
    const int trace = Settings().m_ParentTrace;
    m_pGapsNote->setVisible(m_pDoc && trace >= 0 && trace < m_pDoc->GetNumTraces() &&
                            m_pDoc->GetNumSegments(trace) > 1);
}

// EnablePCs looks at the source channel in the settings, so the base handler goes first.
void CEventList::OnEventChanChanged(int id, int chan)
{
    CEventBaseDlg::OnEventChanChanged(id, chan);
    EnablePCs();
}

// The settings take the trace before the two refreshes, which read it from there. A negative trace
// disables the PC boxes and hides the note.
void CEventList::OnTraceChanged(int trace)
{
    CEventListSettings& s = Settings();
    s.m_ParentTrace = trace;
    if (m_pDoc && s.m_SourceChan >= 0 && s.m_SourceChan < kMaxEventChans)
        m_pDoc->SetEventChanParent(s.m_SourceChan, trace);
    EnablePCs();
    ShowGapsNote();
}

void CEventList::OnBnClickedList()
{
    if (!UpdateData(true) || !m_pDoc) return;
    CEventListSettings& s = Settings();
    s.m_bListMode = true;
    // Emptied before the run so that ShowProcessErrors reports this run alone and not messages
    // left by an earlier one.
    numerics::ProcessErrorText().clear();
    RunEventOperation(s, m_pDoc->GetFilesToProcess(s.IsBatchMode()), m_pDoc);
    ShowProcessErrors();
}

void CEventList::OnBnClickedSave()
{
    if (!UpdateData(true) || !m_pDoc) return;
    CEventListSettings& s = Settings();
    s.m_bListMode = false;
    numerics::ProcessErrorText().clear();
    // A batch run asks for no file name, as the operation deals with the chosen files itself. A
    // single save prompts first, and leaving that prompt without a file ends the method with
    // nothing written.
    if (s.IsBatchMode()) {
        RunEventOperation(s, m_pDoc->GetFilesToProcess(1), m_pDoc);
    } else {
        CStdioFile file;
        if (!OpenTextFileForWrite(file, "Save event parameter list", "")) return;
        // Written completely or not at all: a list that is not made leaves no file.
        try {
            if (WriteEventList(*m_pDoc, s, &file))
                file.Close();
            else
                file.Abort();
        } catch (const std::exception& e) {
            // The file is given up before the message appears, so no half-written list exists
            // while the user reads it. ShowProcessErrors still runs afterwards, because it stands
            // outside both branches.
            file.Abort();
            Host().MessageBox(std::string("The list could not be written: ") + e.what(), MB_ICONEXCLAMATION);
        }
    }
    ShowProcessErrors();
}
