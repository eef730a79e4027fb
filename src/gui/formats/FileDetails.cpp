/*
 * Implements the base dialog for file details. A constructor creates the shared controls, and
 * LayOut then places those a template wants and hides the rest. OnInitDialog fills them through
 * DoDataExchange, the one routine that moves values between m_Details and the controls in both
 * directions. Closing with Cancel takes another path: reject() stores its two flags in m_Details
 * itself, so a caller can read them there after DoModal whichever button was used.
 */
#include "formats/FileDetails.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/FileText.h"
#include "formats/OkCancel.h"
#include "kit/EditEnter.h"

namespace {

// As sample rates, the two limits run from 100 MHz (0.00001 ms) down to 0.001 Hz (1000000 ms, or
// 1000 s).
constexpr double kMinSampleInterval = 0.00001;   // ms
constexpr double kMaxSampleInterval = 1000000.0;

} // namespace

CFileDetails::CFileDetails(const cFileDetails& details, QWidget* parent) : CExTooltipDialog(parent), m_Details(details)
{
    MakeControls(QStringLiteral("File Information"));
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration}});
}

// Creates the controls but lays nothing out, because the derived dialog's own controls don't exist
// yet while this constructor runs. The derived constructor has to call LayOut once it has made
// them.
CFileDetails::CFileDetails(const cFileDetails& details, const QString& templ, QWidget* parent)
    : CExTooltipDialog(parent), m_Details(details)
{
    MakeControls(templ);
}

void CFileDetails::MakeControls(const QString& templ)
{
    setWindowTitle(templ);
    m_pTraces = new CEditEnter(this);
    m_pSamples = new CEditEnter(this);
    m_pInterval = new CEditEnter(this);
    m_pDuration = new CEditEnter(this);
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setTabChangesFocus(true);
    m_pComment->setMinimumHeight(60);
    m_pPath = new QLabel(this);
    m_pPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNoShowAgain = new QCheckBox(tr("Do not show this again on loading files."), this);
    m_Buttons = MakeOkCancel(this);
    m_pOK = m_Buttons.ok;
    m_pCancel = m_Buttons.cancel;
}

void CFileDetails::LayOut(const std::vector<SRow>& rows, const std::vector<QWidget*>& below, bool withComment, bool withPath)
{
    // This installs the dialog's layout, and a widget accepts only one, so LayOut may run only
    // once per dialog.
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Collects the controls put in rows, plus the comment and path, so that the loop at the end
    // can tell which base controls were left out. Without hiding, those would still show as
    // children of the dialog, outside the layout.
    std::vector<QWidget*> placed;
    for (const SRow& r : rows) {
        // An empty label lets the control span both columns of the form.
        if (r.first.isEmpty()) form->addRow(r.second);
        else form->addRow(r.first, r.second);
        placed.push_back(r.second);
    }
    layout->addLayout(form);
    // These widgets are not recorded in placed, so a base control belongs in rows: passed in here,
    // it would be hidden again below.
    for (QWidget* w : below) layout->addWidget(w);
    if (withComment) {
        layout->addWidget(new QLabel(tr("File comment:"), this));
        layout->addWidget(m_pComment, 1);
        placed.push_back(m_pComment);
    }
    if (withPath) {
        layout->addWidget(m_pPath);
        placed.push_back(m_pPath);
    }
    layout->addWidget(m_pNoShowAgain);
    layout->addLayout(m_Buttons.row);
    // The controls of the base that this template does not show.
    for (QWidget* w : {static_cast<QWidget*>(m_pTraces), static_cast<QWidget*>(m_pSamples),
                       static_cast<QWidget*>(m_pInterval), static_cast<QWidget*>(m_pDuration),
                       static_cast<QWidget*>(m_pComment), static_cast<QWidget*>(m_pPath)})
        if (std::find(placed.begin(), placed.end(), w) == placed.end()) w->hide();
}

bool CFileDetails::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pTraces, tr("Shows the number of traces in the file."));
    AddToolTip(m_pInterval, tr("Shows the sample interval (msec)."));
    AddToolTip(m_pSamples, tr("Shows the number of samples in each trace."));
    AddToolTip(m_pDuration, tr("Shows the total duration of the file (msec)."));
    AddToolTip(m_pComment, tr("Shows the file comment."));
    AddToolTip(m_pNoShowAgain, tr("Select to prevent this information dialog showing again when loading files."));
    // Loads the controls from m_Details. The call is virtual underneath, so a derived
    // DoDataExchange fills its own controls here too; they must already exist.
    UpdateData(false);
    m_pCancel->setVisible(m_Details.m_ShowCancel);
    return true;
}

void CFileDetails::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    // The numbers are for information: only what the user has typed is read back and checked, so
    // a file's own values (an interval outside the range, say) never keep the dialog from closing.
    const bool save = pDX->m_bSaveAndValidate;
    if (!save || m_pTraces->isModified()) DDX_Text(pDX, m_pTraces, m_Details.m_NumTraces);
    if (!save || m_pSamples->isModified()) DDX_Text(pDX, m_pSamples, m_Details.m_NumSamples);
    // Exchanged without the isModified() test, since the box is the user's choice and not a value
    // of the file.
    DDX_Check(pDX, m_pNoShowAgain, m_Details.m_NoShowAgain);
    if (!save || m_pInterval->isModified()) {
        DDX_Text(pDX, m_pInterval, m_Details.m_SampleInterval);
        // Has to follow the DDX_Text of the same control, because it checks the value just
        // transferred.
        DDV_MinMaxDouble(pDX, m_pInterval, m_Details.m_SampleInterval, kMinSampleInterval, kMaxSampleInterval);
    }
    if (!save || m_pDuration->isModified()) DDX_Text(pDX, m_pDuration, m_Details.m_Duration);
    if (save) {
        // Line ends come back as plain "\n": a comment loaded as "a\r\nb" is stored as "a\nb".
        m_Details.m_Comment = m_pComment->toPlainText().toStdString();
    } else {
        m_pComment->setPlainText(FromFileText(m_Details.m_Comment));
        m_pPath->setText(QString::fromStdString(m_Details.m_Path));
    }
}

void CFileDetails::reject()
{
    m_Details.m_Cancelled = true;
    // Read straight from the box, as this path makes no UpdateData(true) call that would transfer
    // it.
    m_Details.m_NoShowAgain = m_pNoShowAgain->isChecked();
    CExTooltipDialog::reject();
}
