/*
 * Shows the header details of an EDF recording, a table of its channels and a button for its
 * annotations. The constructor copies the header values into members and arranges the boxes;
 * OnInitDialog fills the table, and DoDataExchange fills the boxes without reading them back. The
 * annotation listing opens from the button, or by itself at the start when the details ask for it
 * and there are annotations to show.
 */
#include "formats/EDFInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/FileTypes.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

namespace {

// These are indexes into m_pEdits, used when laying out, adding tips and exchanging data, so each
// value must stay within that array.
enum EEdit { kFileType, kPatient, kRecording, kDate, kTime, kTotalSignals, kNumRecords, kRecordDuration };

const char* const kAnnotationsTitle = "EDF Signal Annotations";

} // namespace

CEDFInfo::CEDFInfo(const cEDFDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("European Data Format Information"), parent),
      m_FileType(QString::fromStdString(details.m_FileType)),
      m_Patient(QString::fromStdString(details.m_Patient)),
      m_Recording(QString::fromStdString(details.m_Recording)),
      m_Date(QString::fromStdString(details.m_Date)),
      m_Time(QString::fromStdString(details.m_Time)),
      m_TotalSignals(QString::fromStdString(details.m_TotalSignals)),
      m_NumRecords(details.m_NumRecords),
      m_RecordDuration(details.m_RecordDuration),
      m_Channels(details.m_Channels),
      m_Annotations(details.m_Annotations),
      m_ShowAnnotationsAtStart(details.m_ShowAnnotationsAtStart)
{
    // The loop variable is a reference to the pointer, so each new box is stored in the array
    // itself.
    for (CEditEnter*& e : m_pEdits) {
        e = new CEditEnter(this);
        e->setReadOnly(true);
    }
    m_pEdits[kPatient]->setMinimumWidth(420);
    // "total / active": the header's count beside the base's trace count.
    auto* signalCounts = new QWidget(this);
    // Adding m_pTraces to this row makes it a child of signalCounts, so the pair can go into the
    // form as a single field.
    auto* row = new QHBoxLayout(signalCounts);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pEdits[kTotalSignals]);
    row->addWidget(new QLabel(QStringLiteral("/"), signalCounts));
    row->addWidget(m_pTraces);
    m_pTraces->setReadOnly(true);

    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setMinimumHeight(140);
    auto* note = new QLabel(tr(" IMPORTANT NOTE: Skelmora does NOT implement the \"negative upwards\" display convention "
                               "used in some areas of Clinical Neurophysiology."),
                            this);
    note->setWordWrap(true);
    m_pViewAnnotations = new QPushButton(tr("View Annotations"), this);
    // In a QDialog push buttons are auto-default, and Enter could then trigger this one; turning
    // that off keeps Enter from opening the annotations.
    m_pViewAnnotations->setAutoDefault(false);
    connect(m_pViewAnnotations, &QPushButton::clicked, this, &CEDFInfo::OnViewAnnotations);

    // The last three widgets are passed without labels, and the trace count appears only inside
    // signalCounts.
    LayOut({{tr("File type:"), m_pEdits[kFileType]},
            {tr("Patient Info"), m_pEdits[kPatient]},
            {tr("Recording Info"), m_pEdits[kRecording]},
            {tr("Date"), m_pEdits[kDate]},
            {tr("Time"), m_pEdits[kTime]},
            {tr("Total / Active num signals"), signalCounts},
            {tr("Num records"), m_pEdits[kNumRecords]},
            {tr("Dur each record (s)"), m_pEdits[kRecordDuration]},
            {tr("File sample interval (ms)"), m_pInterval},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Total duration (ms)"), m_pDuration}},
           {m_pList, note, m_pViewAnnotations}, false);
    m_pTraces->show();   // placed beside the total, not in a row of its own
}

bool CEDFInfo::OnInitDialog()
{
    CFileDetails::OnInitDialog();
    AddToolTip(m_pOK, tr("Accept dialog entries and return."));
    AddToolTip(m_pEdits[kFileType], tr("EDF file type."));
    AddToolTip(m_pEdits[kNumRecords], tr("Number of records in file."));
    AddToolTip(m_pEdits[kRecordDuration], tr("Duration (seconds) of each record in file."));
    AddToolTip(m_pEdits[kPatient], tr("Patient information stored in file."));
    AddToolTip(m_pEdits[kRecording], tr("Recording information stored in file."));
    AddToolTip(m_pEdits[kDate], tr("Date recording started (day/month/year)."));
    AddToolTip(m_pEdits[kTime], tr("Time recording started (to nearest s)."));
    AddToolTip(m_pEdits[kTotalSignals], tr("Total number of signal channels found in file."));
    AddToolTip(m_pList, tr("Shows details of channels."));
    AddToolTip(m_pViewAnnotations, tr("Click to view annotation information stored in file."));

    // The order here must match the order of the texts in each table row built below: channel,
    // label, sample interval, dimension, pre-filter, transducer.
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Chan", 50}, {"Label", 150}, {"Sample interval", 150}, {"Dim", 100}, {"Pre-filter", 150},
                   {"Transducer type", 150}};
    QStringList titles;
    for (const auto& c : columns) titles << tr(c.title);
    m_pList->setHeaderLabels(titles);
    for (int i = 0; i < int(std::size(columns)); ++i) m_pList->setColumnWidth(i, columns[i].width);
    for (const cEDFChannelRow& r : m_Channels) {
        // An item created with the tree as parent is added to it and owned by it, so the pointer
        // need not be kept.
        new QTreeWidgetItem(m_pList, {QString::fromStdString(r.m_Chan), QString::fromStdString(r.m_Label),
                                      QString::fromStdString(r.m_SampleInterval), QString::fromStdString(r.m_Dim),
                                      QString::fromStdString(r.m_Prefilter), QString::fromStdString(r.m_Transducer)});
    }

    // The same emptiness test guards both the button and the automatic opening. The zero-delay
    // timer fires from the event loop after this method has returned, and having this dialog as
    // context it does not fire once the dialog is destroyed.
    m_pViewAnnotations->setEnabled(!m_Annotations.empty());
    // While the file loads the listing opens by itself, over this dialog.
    if (!m_Annotations.empty() && m_ShowAnnotationsAtStart)
        QTimer::singleShot(0, this, &CEDFInfo::OnViewAnnotations);
    return true;
}

void CEDFInfo::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    // When saving, only the base's exchange runs; the header members keep the values they got from
    // the file's details.
    if (pDX->m_bSaveAndValidate) return;   // read-only
    DDX_Text(pDX, m_pEdits[kFileType], m_FileType);
    DDX_Text(pDX, m_pEdits[kPatient], m_Patient);
    DDX_Text(pDX, m_pEdits[kRecording], m_Recording);
    DDX_Text(pDX, m_pEdits[kDate], m_Date);
    DDX_Text(pDX, m_pEdits[kTime], m_Time);
    DDX_Text(pDX, m_pEdits[kTotalSignals], m_TotalSignals);
    DDX_Text(pDX, m_pEdits[kNumRecords], m_NumRecords);
    DDX_Text(pDX, m_pEdits[kRecordDuration], m_RecordDuration);   // 15 significant digits
}

// Reached from both the button and the start-up timer, so the listing is the same either way.
void CEDFInfo::OnViewAnnotations() { Host().ShowReport(kAnnotationsTitle, m_Annotations); }
