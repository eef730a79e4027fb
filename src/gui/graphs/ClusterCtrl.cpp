/*
 * Runs a clustering model over the rows of a table and spreads the outcome to the dialog's
 * controls, the public result members and, when asked, the colours of events or of a caller's
 * array. The constructors fix where colours go, and OnInitDialog() saves the existing ones before
 * any run can change them. Each successful run overwrites the results, recolours and refreshes the
 * text and key; OK merely accepts what is already applied, while Cancel undoes the recolouring.
 * Throughout, position i in the labels, colours and event list means row i of the table.
 */
#include "graphs/ClusterCtrl.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "graphs/ClusterColours.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/TabStops.h"
#include "platform/Host.h"
#include "view/AnalysisWindowHub.h"
#include "view/Skelmora.h"

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to its source file.
const char* const kClusterUnableText = "Unable to cluster these data. Perhaps not enough?";
const char* const kClusterNotRunText = "You have not clicked Cluster. Click Cancel to exit without clustering";

// The colour array is held by pointer and is written on every successful run and on Cancel, so it
// must outlive the dialog and have an entry for each row.
CClusterCtrl::CClusterCtrl(const CDoubleMatrix& table, int chan, COLORREF* resultColours, QWidget* parent)
    : CExTooltipDialog(parent), m_Data(table), m_Chan(chan), m_pResultColours(resultColours), m_pParent(parent),
      m_bColourMode(1)
{
    Build();
}

// The event list is held by pointer and indexed by row, so it must stay alive and unchanged while
// the dialog is in use and have an entry for each row.
CClusterCtrl::CClusterCtrl(const CDoubleMatrix& table, int chan, const std::vector<int>* events, QWidget* parent)
    : CExTooltipDialog(parent), m_pEventList(events), m_Data(table), m_Chan(chan), m_pParent(parent), m_bColourMode(1)
{
    Build();
}

// Colour mode stays off, the channel stays -1 and there is no result array, so a run changes no
// colours, though it still emits ClusterSelChanged when there is a parent.
CClusterCtrl::CClusterCtrl(const CDoubleMatrix& table, QWidget* parent)
    : CExTooltipDialog(parent), m_Data(table), m_pParent(parent)
{
    Build();
}

CClusterCtrl::~CClusterCtrl() = default;

void CClusterCtrl::Build()
{
    setWindowTitle(tr("Cluster"));
    auto* top = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    top->addWidget(box);
    m_pCluster = new QPushButton(tr("CLUSTER"), box);
    m_pTarget = new CEditEnter(box);
    m_pCountEdit = new CEditEnter(box);
    m_pCountEdit->setReadOnly(true);
    m_pDimsEdit = new CEditEnter(box);
    m_pDimsEdit->setReadOnly(true);
    CDlgForm(*this, box)
        .Row({{nullptr, m_pCluster, "Start cluster analysis"},
              {"Target cluster count (0 = auto)", m_pTarget,
               "Enter the number of desired clusters: 0 means auto-search for most likely number"}})
        .Row({{"Count", m_pCountEdit, "Shows the number of events to be clustered"}, {"Dimensions", m_pDimsEdit}});
    connect(m_pCluster, &QPushButton::clicked, this, &CClusterCtrl::OnBnClickedCluster);

    top->addWidget(new QLabel(tr("Cluster statistics"), this));
    m_pStats = new QPlainTextEdit(this);
    m_pStats->setReadOnly(true);
    m_pStats->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pStats->setMinimumSize(360, 200);
    AddToolTip(m_pStats, tr("Shows statistical description of the clusters"));
    top->addWidget(m_pStats, 1);
    auto* tools = new QHBoxLayout;
    top->addLayout(tools);
    FormButtonRow(*this, this, tools,
                  {FormButton("Copy", "Copy the statistical description of the clusters to the clipboard as text",
                              [this] { OnBnClickedCopy(); }),
                   FormButton("<>", nullptr, [this] { OnBnClickedWiderTabs(); }),
                   FormButton("><", nullptr, [this] { OnBnClickedNarrowerTabs(); })});

    // The colour key: number k over the swatch of colour k.
    auto* key = new QGridLayout;
    top->addLayout(key);
    m_pKeyLabel = new QLabel(tr("colour code"), this);
    key->addWidget(m_pKeyLabel, 0, 0, 2, 1);
    // The key has room for 20 clusters, so the ClusterColours table needs at least that many
    // entries.
    for (int k = 0; k < 20; ++k) {
        m_pNumber[k] = new QLabel(QString::number(k + 1), this);
        m_pNumber[k]->setAlignment(Qt::AlignCenter);
        m_pSwatch[k] = new QLabel(this);
        m_pSwatch[k]->setFixedSize(14, 14);
        const COLORREF c = ClusterColours[k];
        m_pSwatch[k]->setStyleSheet(
            QStringLiteral("background-color: rgb(%1, %2, %3);").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c)));
        key->addWidget(m_pNumber[k], 0, k + 1);
        key->addWidget(m_pSwatch[k], 1, k + 1, Qt::AlignCenter);
    }
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    buttons->addStretch();
    FormButtonRow(
        *this, this, buttons,
        {FormButton("OK", nullptr, [this] { accept(); }), FormButton("Cancel", nullptr, [this] { reject(); })});
    // m_Found is still 0 here, so the key starts hidden.
    ShowKey();
}

bool CClusterCtrl::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Set before the colours are saved, because m_Count is the number of entries read from the
    // caller's array.
    m_Count = int(m_Data.GetNumRows());
    m_Dims = int(m_Data.GetNumCols());
    SetTabWidth(m_TabWidth);
    if (m_bColourMode) {
        m_SavedColours.clear();
        if (m_Chan >= 0) {
            // Without an active view m_pDoc stays null, and the later channel updates are skipped.
            if (CSkelmora* view = GetActiveSkelmora()) m_pDoc = view->GetDocument();
            if (m_pDoc) {
                const CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
                if (m_pEventList)
                    for (int idx : *m_pEventList) m_SavedColours.push_back(ch.GetEventColour(idx));
                else
                    m_SavedColours = ch.GetEventColours();
            }
        } else if (m_pResultColours) {
            m_SavedColours.assign(m_pResultColours, m_pResultColours + m_Count);
        }
    }
    UpdateData(false);
    // Comes last so that the old colours are already saved and the controls filled when an
    // automatic run starts.
    if (m_bAutoRun) OnBnClickedCluster();
    return true;
}

void CClusterCtrl::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTarget, m_Target);
    // The range check follows the transfer of the same field, so it tests the value just read. An
    // entry outside 0 to 12 makes UpdateData(true) fail, and no run starts.
    DDV_MinMaxInt(pDX, m_pTarget, m_Target, 0, 12);
    DDX_Text(pDX, m_pCountEdit, m_Count);
    DDX_Text(pDX, m_pDimsEdit, m_Dims);
    // The statistics only go from the member to the control; nothing is read back from the
    // read-only box.
    if (!pDX->m_bSaveAndValidate) m_pStats->setPlainText(m_StatsText);
}

void CClusterCtrl::OnBnClickedCluster()
{
    if (!UpdateData(true)) return;
    CGaussMixtureModel model(m_Data, true);
    std::pair<int, std::valarray<int>> result;
    try {
        // The progress object belongs to this block, so it is destroyed before any message box or
        // recolouring below.
        std::unique_ptr<IProgress> progress = Host().BeginProgress("Clustering", true);
        result = model.Run(m_Target, progress.get());
    } catch (const CClusterCancelled&) {
        return;   // abandoned: the dialog stays as it was
    }
    m_Found = result.first;
    // The public results are assigned only after this test, so a run that finds nothing leaves
    // those of the previous run, and m_bClustered, as they were.
    if (m_Found == 0) {
        AfxMessageBox(QString::fromLatin1(kClusterUnableText), MB_ICONEXCLAMATION);
        return;
    }
    m_K = result.first;
    m_Labels = result.second;
    std::vector<COLORREF> colours(m_Labels.size());
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ClusterColour(m_Labels[i]);
    GiveBackColours(colours);
    // The text must be set before FitTabsToStats(), which measures it, and before
    // UpdateData(false), which shows it.
    m_StatsText = QString::fromStdString(m_Dims == 1 ? model.FormatStats1D() : model.FormatStats());
    m_Stats = model.m_Stats;
    FitTabsToStats();
    UpdateData(false);
    ShowKey();
    m_bClustered = true;
}

// The colours of the rows go to the channel's events, the caller's array and the parent.
void CClusterCtrl::GiveBackColours(const std::vector<COLORREF>& colours)
{
    if (m_Chan >= 0 && m_pDoc) {
        CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // With the list {4, 9}, row 1 recolours event 9; without a list, row 1 is event 1. If
            // an event is listed twice, the later row's colour stays.
            const int idx = m_pEventList ? (*m_pEventList)[i] : int(i);
            if (idx >= 0 && idx < ch.GetNumEvents()) m_pDoc->SetEventColour(m_Chan, idx, colours[i]);
        }
        // Set ahead of OnEventChansChanged() so that the value is in place during the
        // notification, which is sent once after the whole loop, not for each event.
        g_EventChangeKind = 5;
        m_pDoc->OnEventChansChanged();
    }
    if (m_pResultColours) std::copy(colours.begin(), colours.end(), m_pResultColours);
    if (m_pParent) emit ClusterSelChanged();
}

void CClusterCtrl::ShowKey()
{
    // A dialog opened for data only never shows the key, however many clusters were found.
    const bool on = m_bColourMode && m_Found > 0;
    m_pKeyLabel->setVisible(on);
    for (int k = 0; k < 20; ++k) {
        m_pNumber[k]->setVisible(on && k < m_Found);
        m_pSwatch[k]->setVisible(on && k < m_Found);
    }
}

void CClusterCtrl::OnBnClickedCopy()
{
    CopyTextToClipboard(m_StatsText);
}

void CClusterCtrl::OnBnClickedWiderTabs()
{
    SetTabWidth(TabStops::Wider(m_TabWidth));
}

void CClusterCtrl::OnBnClickedNarrowerTabs()
{
    SetTabWidth(TabStops::Narrower(m_TabWidth));
}

void CClusterCtrl::FitTabsToStats()
{
    // The widest field followed by a tab, with room for a space, in the quarter-characters of the stops.
    const QFontMetricsF fm(m_pStats->font());
    qreal widest = 0;
    for (const QString& line : m_StatsText.split(QStringLiteral("\r\n"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The last field of a line has no tab after it and cannot push a column, so it is not
        // measured. A line without tabs adds nothing.
        for (int f = 0; f + 1 < fields.size(); ++f)
            widest = std::max(widest, fm.horizontalAdvance(fields[f] + QLatin1Char(' ')));
    }
    // For example, a widest field of 90 pixels and an average character of 6 need 90 * 4 / 6 = 60
    // units, more than the initial 48, so the stops widen. Rounding up keeps the field from
    // overrunning its stop.
    const int needed = int(std::ceil(widest * 4.0 / fm.averageCharWidth()));
    if (needed > m_TabWidth) SetTabWidth(needed);
}

void CClusterCtrl::SetTabWidth(int dialogUnits)
{
    m_TabWidth = dialogUnits;
    TabStops::Apply(m_pStats, dialogUnits);
}

QString CClusterCtrl::StatsText() const
{
    return m_StatsText;
}

void CClusterCtrl::accept()
{
    // One successful run is enough: a later run that is cancelled or finds nothing does not clear
    // the flag.
    if (!m_bClustered) {
        AfxMessageBox(QString::fromLatin1(kClusterNotRunText), MB_ICONEXCLAMATION);
        return;
    }
    CExTooltipDialog::accept();
}

void CClusterCtrl::reject()
{
    if (m_bColourMode) {
        if (m_Chan >= 0 && m_pDoc) {
            CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
            for (std::size_t i = 0; i < m_SavedColours.size(); ++i) {
                // The same mapping from row to event as in GiveBackColours(), so each saved colour
                // returns to the event it was read from.
                const int idx = m_pEventList ? (*m_pEventList)[i] : int(i);
                if (idx >= 0 && idx < ch.GetNumEvents()) m_pDoc->SetEventColour(m_Chan, idx, m_SavedColours[i]);
            }
            g_EventChangeKind = 5;
            m_pDoc->OnEventChansChanged();
        }
        if (m_pResultColours) std::copy(m_SavedColours.begin(), m_SavedColours.end(), m_pResultColours);
        // Emitted after the colours are back, so that a slot reading them sees the restored
        // values.
        if (m_pParent) emit ClusterSelChanged();
    }
    CExTooltipDialog::reject();
}
