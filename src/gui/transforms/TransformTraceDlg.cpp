/*
 * Edits the trace list and the Replace/Add mode of a transform's settings and supplies the preview
 * window with transformed data. Widget contents reach the settings through UpdateData and
 * DoDataExchange when the list loses the focus, a radio is clicked or the preview is opened. A new
 * valid list moves an open preview to its first trace. UpdatePreview takes the raw sweep back from
 * the preview, filters it with the current settings and returns the result. CreateTraceControls
 * has to run before OnInitDialog, which gives tool tips to the controls it makes.
 */
#include "transforms/TransformTraceDlg.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <valarray>
#include <vector>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformPreview.h"
#include "transforms/TransformTraceSettings.h"

CTransformTraceDlg::CTransformTraceDlg(CTransformTraceSettings& settings, QWidget* parent)
    : CTransformDlg(settings, parent), m_TraceSettings(settings)
{
}

CTransformTraceDlg::~CTransformTraceDlg()
{
    // The preview holds a reference to this object as its host. Left to QWidget's destructor,
    // which deletes the children, it would go only after this class's part of the host had been
    // destroyed. Deleting a null pointer does nothing, so no test is needed.
    delete m_pPreview.data();
}

void CTransformTraceDlg::CreateTraceControls(QBoxLayout* layout, bool preview, const QString& listLabel,
                                             const QString& replaceText, const QString& addText)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(listLabel, this);
    row->addWidget(label);
    m_pTraceList = new CEditEnter(this);
    label->setBuddy(m_pTraceList);
    row->addWidget(m_pTraceList, 1);
    layout->addLayout(row);
    auto* modes = new QHBoxLayout;
    m_pReplace = new QRadioButton(replaceText, this);
    m_pAdd = new QRadioButton(addText, this);
    // One explicit group: the dialog's other radios (its own choices, kept in groups of their own)
    // must never leave Replace and Add checked together.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(m_pReplace);
    modeGroup->addButton(m_pAdd);
    modes->addWidget(m_pReplace);
    modes->addWidget(m_pAdd);
    if (preview) {
        m_pPreviewButton = new QPushButton(QStringLiteral("Preview"), this);
        modes->addWidget(m_pPreviewButton);
        connect(m_pPreviewButton, &QPushButton::clicked, this, &CTransformTraceDlg::OnBnClickedPreview);
    }
    modes->addStretch(1);
    layout->addLayout(modes);
    connect(m_pTraceList, &CEditEnter::KillFocus, this, &CTransformTraceDlg::OnTraceListKillFocus);
    // clicked is emitted for the user's click but not for setChecked, so loading the settings into
    // the radios does not write them back.
    connect(m_pReplace, &QRadioButton::clicked, this, [this] { UpdateData(true); });
    connect(m_pAdd, &QRadioButton::clicked, this, [this] { UpdateData(true); });
}

bool CTransformTraceDlg::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pReplace, QStringLiteral("Replace existing trace with modified version."));
    AddToolTip(m_pAdd, QStringLiteral("Add modified trace as new trace."));
    AddToolTip(m_pTraceList, QStringLiteral("Enter comma-, space- or hyphen-separated list of traces to process."));
    if (m_pPreviewButton) AddToolTip(m_pPreviewButton, QStringLiteral("Interactive preview of single-channel transform"));
    UpdateData(false);
    return true;
}

void CTransformTraceDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    const std::string before = m_TraceSettings.m_TraceList;
    if (m_pTraceList) DDX_Text(pDX, m_pTraceList, m_TraceSettings.m_TraceList);
    if (m_pReplace && m_pAdd) {
        // Saving reads the Add radio alone, because the exclusive group makes Replace its
        // opposite. Loading shows each mode other than 1 as Replace.
        if (pDX->m_bSaveAndValidate)
            m_TraceSettings.m_AddMode = m_pAdd->isChecked() ? 1 : 0;
        else
            (m_TraceSettings.m_AddMode == 1 ? m_pAdd : m_pReplace)->setChecked(true);
    }
    // Loaded settings show their first trace in an open preview.
    if (!pDX->m_bSaveAndValidate && m_pPreview && m_TraceSettings.GetFirstListedTrace() >= 0 && before != m_TraceSettings.m_TraceList)
        m_pPreview->SetTrace(m_TraceSettings.GetFirstListedTrace());
}

void CTransformTraceDlg::OnTraceListKillFocus()
{
    // UpdateData overwrites the stored list before it has been checked, so the old text is kept
    // here to restore both the settings and the edit.
    const std::string old = m_TraceSettings.m_TraceList;
    if (!UpdateData(true)) return;
    std::vector<int> list;
    const int traces = GetDoc() ? GetDoc()->GetNumTraces() : 128;
    if (!ParseSortedNumberList(list, m_TraceSettings.m_TraceList, 1, traces, true)) {
        m_TraceSettings.m_TraceList = old;
        m_pTraceList->setText(QString::fromStdString(old));
        return;
    }
    // An unchanged list causes no reload. A negative first trace means that the list names none.
    if (m_TraceSettings.m_TraceList != old && m_pPreview && m_TraceSettings.GetFirstListedTrace() >= 0)
        m_pPreview->SetTrace(m_TraceSettings.GetFirstListedTrace());
}

bool CTransformTraceDlg::IsPreviewBusy() const { return m_TraceSettings.m_InPreview != 0; }

void CTransformTraceDlg::OnBnClickedPreview()
{
    // The controls are stored even when a preview is already open; the click then does nothing
    // more.
    if (!UpdateData(true) || m_pPreview) return;
    if (m_ForceBatch) {
        AfxMessageBox(QStringLiteral("Preview unavailable in multi-batch configuration mode."), MB_ICONEXCLAMATION);
        return;
    }
    auto* preview = new CTransformPreview(*this, this);
    m_pPreview = preview;
    // Beside the dialog: its top-left corner at the dialog's top-right corner, or on its left when the
    // screen has no room on the right, or else as near as the screen allows; in front of the dialog.
    preview->show();
    const QRect dialog = frameGeometry();
    QRect placed = preview->frameGeometry();
    placed.moveTopLeft(dialog.topRight());
    if (const QScreen* screen = this->screen(); screen && !screen->availableGeometry().contains(placed)) {
        const QRect s = screen->availableGeometry();
        QRect left = placed;
        left.moveRight(dialog.left() - 1);
        if (s.contains(left)) {
            placed = left;
        } else {
            // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a
            // preview 800 wide gets a left edge of at most 1919 - 800 + 1 = 1120. The max is
            // applied last, so a preview larger than the screen keeps its top-left corner visible.
            placed.moveLeft(std::max(s.left(), std::min(placed.left(), s.right() - placed.width() + 1)));
            placed.moveTop(std::max(s.top(), std::min(placed.top(), s.bottom() - placed.height() + 1)));
        }
    }
    preview->move(placed.topLeft());
    preview->raise();
    preview->activateWindow();
    CDataDoc* doc = GetActiveDataDoc();
    if (doc && (doc->IsEpisodic() || doc->HasGaps())) {
        CNotifyNoShowAgain notice(QStringLiteral("Note: the preview window ignores episode boundaries and treats gaps as "
                                                 "zero-filled data but the full transform treats episodes separately and "
                                                 "ignores gaps"),
                                  true, QStringLiteral("Notification"), this);
        notice.DoModalUnlessSuppressed(QStringLiteral("PreviewEpisodesGaps"));
    }
    // The notice runs its own modal loop, during which the preview can go away, so the pointer is
    // tested again. With no listed trace (a negative result) the preview starts at trace 0.
    if (m_pPreview) m_pPreview->SetTrace(std::max(0, m_TraceSettings.GetFirstListedTrace()));
}

// Without an open preview or a document this does nothing. When the trace is out of range, the
// filter fails or its output differs in length from the input, the input itself is shown as the
// result.
void CTransformTraceDlg::UpdatePreview()
{
    CTransformPreview* preview = m_pPreview;
    CDataDoc* doc = preview ? preview->GetDocument() : nullptr;
    if (!preview || !doc) return;
    // IsPreviewBusy reports this flag. There is no return between here and the reset at the end,
    // and an added one would have to clear it.
    m_TraceSettings.m_InPreview = 1;
    const std::vector<float> raw = preview->GetRawData();
    std::valarray<float> input(raw.data(), raw.size()), output;
    const int trace = m_TraceSettings.GetFirstListedTrace();
    bool ok = false;
    if (trace >= 0 && trace < doc->GetNumTraces() && !raw.empty()) {
        doc->SetReadPosition(preview->GetStartSample());
        CDataTransform transform(*doc);
        ok = transform.RunTraceFilter(nullptr, trace, int(raw.size()), m_TraceSettings, input, output) &&
             output.size() == raw.size();
    }
    if (!ok) output = input;
    preview->SetTransformedData(output);
    m_TraceSettings.m_InPreview = 0;
}
