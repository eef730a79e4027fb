/*
 * Lets the user edit how the traces of a view look and carries the result between the dialog, the
 * view and its document. m_Settings is the working copy: WriteControls shows one page of it in the
 * row widgets and ReadControls brings the rows back, so a handler that edits the settings reads
 * first, or values just typed would be lost when the rows are rewritten. DoModal keeps a second
 * copy, m_Opening, for Reset and Cancel, so m_Settings must be filled before it is called.
 * GetTraceFormat builds the settings from the view, ApplyTraceFormat stores them, and
 * OnTraceFormat joins both around one modal run.
 */
#include "view/TraceFormat.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

// A COLORREF holds red in its lowest byte, the reverse of a QRgb, so the channels are taken out
// one by one: 0x000000FF gives QColor(255, 0, 0), pure red.
QColor TraceFormatColour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The button filled flat with the colour: a background colour alone lets the style shade it with a
// lighter gradient, so that dark colours look like others.
void TraceFormatSwatch(QPushButton* b, COLORREF c)
{
    b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray; padding: 3px 8px")
                         .arg(TraceFormatColour(c).name()));
    // A worded button keeps the room round its word that an unstyled button has.
    if (!b->text().isEmpty()) b->setMinimumWidth(b->sizeHint().width() + 4);
}

}   // namespace

// Creates the widgets and their connections but shows no settings yet; the rows stay blank until
// DoModal calls SetPage. The widgets are children of the dialog, which deletes them.
CTraceFormat::CTraceFormat(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Format"));
    setObjectName(QStringLiteral("CTraceFormat"));
    m_Palette = DefaultTracePalette();
    m_Selected = m_Palette[0];
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The headings stand in the same order as the widgets in ws below; a new column has to go into
    // both lists and both loop limits.
    const char* heads[] = {"Axis", "Name", "Trace", "Colour", "Axis no.", "Width", "Clip", "Dots", "Label"};
    for (int c = 0; c < 9; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(heads[c]), this), 0, c);
    // The 16 rows are made once and reused for every page. The number has to agree with
    // kTraceRowsPerPage, by which the other methods index m_Rows.
    for (int r = 0; r < 16; ++r) {
        SRow& row = m_Rows[std::size_t(r)];
        row.axisShown = new QCheckBox(this);
        row.name = new QLineEdit(this);
        row.trace = new QLabel(this);
        row.colour = new QPushButton(this);
        row.colour->setFixedWidth(28);
        row.axis = new QSpinBox(this);
        row.width = new QSpinBox(this);
        row.width->setRange(1, 4);
        row.clip = new QCheckBox(this);
        row.dots = new QCheckBox(this);
        row.label = new QLineEdit(this);
        QWidget* ws[] = {row.axisShown, row.name, row.trace, row.colour, row.axis, row.width, row.clip, row.dots, row.label};
        for (int c = 0; c < 9; ++c)
            grid->addWidget(ws[c], r + 1, c);
        // The lambda keeps the row, not the trace, and works out the trace at the click from the
        // page then shown: with 16 rows a page, row 3 of page index 2 is trace index 35, shown as
        // 36.
        connect(row.colour, &QPushButton::clicked, this, [this, r] {
            ReadControls();
            const int t = m_Page * kTraceRowsPerPage + r;
            if (t < 128)
                m_Settings.colour[std::size_t(t)] = m_Selected;
            Recolour();
        });
        // QCheckBox::clicked comes from the user and not from setChecked, so WriteControls can
        // fill the boxes without setting off a read of half-written rows.
        for (QCheckBox* box : {row.clip, row.dots})
            connect(box, &QCheckBox::clicked, this, [this] {
                ReadControls();
                UpdateClipGap();
            });
    }
    layout->addLayout(grid);

    // Palette, selected colour, background.
    auto* colours = new QHBoxLayout;
    for (int k = 0; k < 15; ++k) {
        auto* b = new QPushButton(this);
        b->setFixedWidth(20);
        TraceFormatSwatch(b, m_Palette[std::size_t(k)]);
        // The palette entry is looked up at the click, not copied now, so the button follows later
        // changes that Custom and Default make to m_Palette.
        connect(b, &QPushButton::clicked, this, [this, k] { m_Selected = m_Palette[std::size_t(k)]; });
        colours->addWidget(b);
    }
    auto* custom = new QPushButton(QStringLiteral("Custom"), this);
    auto* deflt = new QPushButton(QStringLiteral("Default"), this);
    auto* hiX = new QPushButton(QStringLiteral("Hi X"), this);
    auto* same = new QPushButton(QStringLiteral("All same"), this);
    m_pBackground = new QPushButton(QStringLiteral("Background"), this);
    for (QPushButton* b : {custom, deflt, hiX, same, m_pBackground})
        colours->addWidget(b);
    layout->addLayout(colours);
    // Replaces the first palette entry equal to the selected colour and selects the new one. If
    // the selection is not in the palette, as after SelectColour with another colour, the palette
    // stays as it is and just the selection changes. Cancelling the colour dialog gives an invalid
    // QColor and changes nothing.
    connect(custom, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(TraceFormatColour(m_Selected), this);
        if (!c.isValid())
            return;
        for (COLORREF& p : m_Palette)
            if (p == m_Selected) {
                p = RGB(c.red(), c.green(), c.blue());
                break;
            }
        m_Selected = RGB(c.red(), c.green(), c.blue());
    });
    connect(deflt, &QPushButton::clicked, this, [this] {
        m_Palette = DefaultTracePalette();
        m_Selected = m_Palette[0];
    });
    connect(hiX, &QPushButton::clicked, this, [this] { HighContrast(); });
    connect(same, &QPushButton::clicked, this, [this] { AllSame(); });
    // Takes effect in the settings at once; the view sees the new background with Apply or OK.
    connect(m_pBackground, &QPushButton::clicked, this, [this] {
        m_Settings.background = m_Selected;
        Recolour();
    });

    // Pages, visibility, distribution.
    auto* controls = new QHBoxLayout;
    auto* hide = new QPushButton(QStringLiteral("Hide all"), this);
    auto* show = new QPushButton(QStringLiteral("Show all"), this);
    controls->addWidget(hide);
    controls->addWidget(show);
    controls->addWidget(new QLabel(QStringLiteral("Page"), this));
    m_pPage = new CNumericEditWithSpin(this);
    m_pPage->setMaximumWidth(70);
    controls->addWidget(m_pPage);
    m_pOf = new QLabel(this);
    controls->addWidget(m_pOf);
    m_pDistribute = new QCheckBox(QStringLiteral("Distribute"), this);
    controls->addWidget(m_pDistribute);
    m_pAxisCount = new QSpinBox(this);
    m_pAxisCount->setRange(1, 10);
    controls->addWidget(m_pAxisCount);
    m_pTraceList = new QLineEdit(this);
    controls->addWidget(m_pTraceList);
    m_pClipGap = new QCheckBox(QStringLiteral("Clip with axes gap"), this);
    controls->addWidget(m_pClipGap);
    layout->addLayout(controls);
    connect(hide, &QPushButton::clicked, this, [this] { HideAll(); });
    connect(show, &QPushButton::clicked, this, [this] { ShowAll(); });
    // The edit counts pages from 1, m_Page from 0. SetPage ends in WriteControls, which sets this
    // edit again; m_bWriting and the comparison with m_Page keep that from starting another page
    // change.
    connect(m_pPage, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        const int v = m_pPage->GetIntValue();
        if (!m_bWriting && v - 1 != m_Page)
            SetPage(v - 1);
    });
    // Switching on distributes at once with the present count and list. Switching off goes through
    // OnReset, so the settings as a whole return to their opening state, not just the axis
    // numbers.
    connect(m_pDistribute, &QCheckBox::clicked, this, [this](bool on) {
        ReadControls();
        m_pAxisCount->setEnabled(on);
        m_pTraceList->setEnabled(on);
        if (on)
            Distribute();
        else
            OnReset();
    });
    // Distribute itself sets this spin box to the number of axes used. setValue does not emit
    // editingFinished, so that does not call Distribute again.
    connect(m_pAxisCount, &QSpinBox::editingFinished, this, [this] {
        if (m_pDistribute->isChecked())
            Distribute();
    });
    connect(m_pTraceList, &QLineEdit::editingFinished, this, [this] {
        if (m_pDistribute->isChecked())
            Distribute();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                             QDialogButtonBox::Reset,
                                         this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceFormat::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTraceFormat::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, [this] { OnReset(); });
}

// Runs the dialog on the settings the caller has put into m_Settings and returns 1 for OK and 2
// for Cancel or closing. After 1 the caller still has to write m_Settings into the view, as accept
// does not call m_Apply.
int CTraceFormat::DoModal()
{
    // The copy has to be taken before anything can be edited, because Reset and Cancel go back to
    // it.
    m_Opening = m_Settings;
    const int n = m_Settings.numTraces;
    // The list starts with every trace: "1-12" for 12 traces, and empty when there are none.
    std::string all = n > 0 ? "1-" + std::to_string(n) : std::string();
    m_pTraceList->setText(QString::fromStdString(all));
    m_pAxisCount->setEnabled(false);
    m_pTraceList->setEnabled(false);
    m_pClipGap->setChecked(m_Settings.clipWithAxesGap != 0);
    // The caller may ask for a page that the number of traces does not reach; it is brought into
    // range before the page edit is set up with it.
    m_Page = std::clamp(m_Page, 0, TracePageCount(n) - 1);
    m_pPage->InitInt(1, TracePageCount(n), 1, QStringLiteral("%d"), m_Page + 1);
    m_pPage->EnableWindow(n > kTraceRowsPerPage);
    m_pOf->setText(QStringLiteral("of %1").arg(TracePageCount(n)));
    SetPage(m_Page);
    return exec() == QDialog::Accepted ? 1 : 2;
}

// Copies the rows of the current page into m_Settings and leaves other pages alone. Colours are
// not read, as they live in the settings and the buttons merely show them. As written it returns
// true on every path.
bool CTraceFormat::ReadControls()
{
    STraceFormatSettings& s = m_Settings;
    for (int r = 0; r < kTraceRowsPerPage; ++r) {
        const int t = m_Page * kTraceRowsPerPage + r;
        if (t >= 128)
            break;
        const SRow& row = m_Rows[std::size_t(r)];
        const std::size_t i = std::size_t(t);
        s.shown[i] = row.axisShown->isChecked() ? 1 : 0;
        s.name[i] = row.name->text().toStdString();
        s.width[i] = row.width->value();
        s.clip[i] = row.clip->isChecked() ? 1 : 0;
        s.label[i] = row.label->text().toStdString();
        // Rows past the last trace keep their stored axis number and dots: WriteControls limits
        // the axis box to 1 to numTraces, so for such a row the box may show a clamped number
        // rather than the stored one.
        if (t < s.numTraces) {
            s.axisNumber[i] = row.axis->value();
            s.dots[i] = row.dots->isChecked() ? 1 : 0;
        }
    }
    s.clipWithAxesGap = m_pClipGap->isChecked() ? 1 : 0;
    return true;
}

// Fills the rows from m_Settings for the current page. Edits not yet taken over by ReadControls
// are overwritten. m_bWriting is set meanwhile so that the page edit's change signal is ignored.
void CTraceFormat::WriteControls()
{
    const STraceFormatSettings& s = m_Settings;
    m_bWriting = true;
    for (int r = 0; r < kTraceRowsPerPage; ++r) {
        const int t = m_Page * kTraceRowsPerPage + r;
        // The index is held at the last entry, 127, so that a row past the end still reads inside
        // the arrays.
        const std::size_t i = std::size_t(std::min(t, 127));
        const bool used = TraceRowUsed(m_Page, r, s.numTraces);
        const SRow& row = m_Rows[std::size_t(r)];
        row.axisShown->setText(QString::number(t + 1));
        row.axisShown->setChecked(s.shown[i] != 0);
        row.name->setText(QString::fromStdString(s.name[i]));
        row.trace->setText(QString::number(t + 1));
        // The range goes in before the value, because a spin box clamps what it is given: with 128
        // traces, axis 120 set first would be cut to the default maximum of 99.
        row.axis->setRange(1, std::max(1, s.numTraces));
        row.axis->setValue(s.axisNumber[i]);
        row.width->setValue(s.width[i]);
        row.clip->setChecked(s.clip[i] != 0);
        row.dots->setChecked(s.dots[i] != 0);
        row.label->setText(QString::fromStdString(s.label[i]));
        // In the acquisition view the choice of shown axes, the axis numbers and the dots are
        // locked, while labels and names stay editable.
        row.axisShown->setEnabled(used && !m_bAcqView);
        row.trace->setEnabled(used);
        row.axis->setEnabled(used && !m_bAcqView);
        row.dots->setEnabled(used && !m_bAcqView);
        row.label->setEnabled(used);
        row.name->setEnabled(used);
    }
    m_pPage->SetIntValue(m_Page + 1, false);
    m_pClipGap->setChecked(s.clipWithAxesGap != 0);
    m_bWriting = false;
    Recolour();
    UpdateClipGap();
}

// Repaints the colour buttons from the settings without touching the other widgets, so it can
// follow a colour change while edits are still unread.
void CTraceFormat::Recolour()
{
    for (int r = 0; r < kTraceRowsPerPage; ++r) {
        const int t = std::min(m_Page * kTraceRowsPerPage + r, 127);
        TraceFormatSwatch(m_Rows[std::size_t(r)].colour, m_Settings.colour[std::size_t(t)]);
    }
    TraceFormatSwatch(m_pBackground, m_Settings.background);
}

// The gap option has an effect on clipped traces, so it is enabled while some row shown has Clip
// set. It looks at the boxes, not the settings, and so must run after the rows are filled.
// Disabling does not uncheck it; ReadControls still takes its state.
void CTraceFormat::UpdateClipGap()
{
    bool any = false;
    for (int r = 0; r < kTraceRowsPerPage; ++r)
        any = any || m_Rows[std::size_t(r)].clip->isChecked();
    m_pClipGap->setEnabled(any);
}

void CTraceFormat::SetPage(int page)
{
    // DoModal calls this before the dialog is shown, when the rows do not hold the settings yet;
    // reading them then would overwrite the first page with blank names and unchecked boxes.
    if (isVisible())
        ReadControls();
    m_Page = std::clamp(page, 0, TracePageCount(m_Settings.numTraces) - 1);
    WriteControls();
}

// Spreads the listed traces over the wanted number of axes. It works on copies of the axis numbers
// and shown flags, so a list that cannot be parsed, or a result of no axes, leaves the settings
// unchanged apart from the rows just read.
void CTraceFormat::Distribute()
{
    ReadControls();
    std::vector<int> listed;
    if (!ParseNumberList(listed, m_pTraceList->text().toStdString(), 1, std::max(1, m_Settings.numTraces), true))
        return;
    // The user types trace numbers from 1, the layout counts from 0: 1, 3 becomes 0, 2.
    for (int& t : listed)
        --t;
    STraceAxisLayout layout;
    layout.axisNumber.assign(m_Settings.axisNumber.begin(), m_Settings.axisNumber.begin() + m_Settings.numTraces);
    layout.shown.assign(m_Settings.shown.begin(), m_Settings.shown.begin() + m_Settings.numTraces);
    const int used = DistributeTracesOverAxes(layout, m_Settings.numTraces, listed, m_pAxisCount->value());
    if (used == 0)
        return;
    // The count may differ from the one asked for, so the box is set to the number really used.
    m_pAxisCount->setValue(used);
    for (int t = 0; t < m_Settings.numTraces; ++t) {
        m_Settings.axisNumber[std::size_t(t)] = layout.axisNumber[std::size_t(t)];
        m_Settings.shown[std::size_t(t)] = layout.shown[std::size_t(t)];
    }
    WriteControls();
}

void CTraceFormat::OnReset()
{
    m_Settings = m_Opening;
    WriteControls();
    // The view needs restoring only if Apply has changed it. Clearing the flag afterwards spares a
    // later Cancel from writing the same settings again.
    if (m_bApplied && m_Apply) {
        m_Apply(m_Settings);
        m_bApplied = false;
    }
}

// Writes the settings into the view and leaves the dialog open. With no visible axis it returns
// without applying. The flag tells Reset and Cancel that the view has to be put back.
void CTraceFormat::OnApply()
{
    ReadControls();
    if (!HasVisibleAxis(std::vector<int>(m_Settings.shown.begin(), m_Settings.shown.end()), m_Settings.numTraces))
        return;
    if (m_Apply)
        m_Apply(m_Settings);
    m_bApplied = true;
}

void CTraceFormat::HideAll()
{
    ReadControls();
    for (int r = 0; r < kTraceRowsPerPage; ++r) {
        const int p = m_Page * kTraceRowsPerPage + r;
        // Works on the page shown and leaves the very first axis on, so hiding on the first page
        // still passes the visible-axis check of OnApply and accept.
        if (p < 128)
            m_Settings.shown[std::size_t(p)] = (m_Page == 0 && r == 0) ? 1 : 0;
    }
    WriteControls();
}

void CTraceFormat::ShowAll()
{
    ReadControls();
    for (int r = 0; r < kTraceRowsPerPage; ++r) {
        const int p = m_Page * kTraceRowsPerPage + r;
        if (p < 128)
            m_Settings.shown[std::size_t(p)] = 1;
    }
    WriteControls();
}

void CTraceFormat::HighContrast()
{
    ReadControls();
    for (int t = 0; t < m_Settings.numTraces; ++t)
        m_Settings.colour[std::size_t(t)] = HighContrastColour(t);
    Recolour();
}

void CTraceFormat::AllSame()
{
    ReadControls();
    // Fills the whole array, also past numTraces, whereas HighContrast stops at the last trace.
    m_Settings.colour.fill(m_Selected);
    Recolour();
}

void CTraceFormat::accept()
{
    ReadControls();
    // Without a visible axis OK does nothing and the dialog stays open with its edits.
    if (!HasVisibleAxis(std::vector<int>(m_Settings.shown.begin(), m_Settings.shown.end()), m_Settings.numTraces))
        return;
    QDialog::accept();
}

// Puts the opening settings back into the view if Apply has changed it; otherwise the view was
// never touched and closing is enough.
void CTraceFormat::reject()
{
    if (m_bApplied && m_Apply) {
        m_Settings = m_Opening;
        m_Apply(m_Settings);
    }
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------------
// The view's side

STraceFormatSettings CSkelmora::GetTraceFormat() const
{
    STraceFormatSettings s;
    // The per-trace arrays of the view are indexed below, so the number is limited to
    // kViewMaxTraces even if the document has more traces.
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    s.numTraces = n;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        s.colour[k] = m_Doc.GetTraceColour(i);
        s.label[k] = m_Doc.GetTraceInfo(i);
        s.name[k] = m_Doc.GetTraceName(i);
        // Line mode and dots are opposites: a nonzero line mode gives dots 0.
        s.dots[k] = m_Doc.GetTraceLineMode(i) ? 0 : 1;
        s.clip[k] = m_Doc.GetTraceClip(i);
        s.width[k] = std::clamp(m_Doc.GetTraceLineWidth(i), 1, 4);
        s.shown[k] = m_AxisVisible[k];
        // The view counts axes from 0, the dialog from 1; ApplyTraceFormat takes the 1 off again.
        s.axisNumber[k] = m_TraceAxis[k] + 1;
    }
    const QColor bg = m_BackBrush.color();
    s.background = RGB(bg.red(), bg.green(), bg.blue());
    s.clipWithAxesGap = m_Doc.GetClipWithAxesGap();
    return s;
}

// Stores the settings in the document and the view, for Apply, Reset, Cancel and OK alike. The new
// brush is set first, because the axes are handed its address in the loop.
void CSkelmora::ApplyTraceFormat(const STraceFormatSettings& s)
{
    m_BackBrush = QBrush(TraceFormatColour(s.background));
    for (int i = 0; i < std::min(s.numTraces, kViewMaxTraces); ++i) {
        const std::size_t k = std::size_t(i);
        m_Doc.SetTraceDotMode(i, s.dots[k] != 0);
        m_Doc.SetTraceColour(i, s.colour[k]);
        // Label and name are compared first, so that applying unchanged texts does not mark the
        // document as modified.
        if (m_Doc.GetTraceInfo(i) != s.label[k]) {
            m_Doc.SetTraceInfo(i, s.label[k]);
            m_Doc.SetModifiedFlag(true);
        }
        if (m_Doc.GetTraceName(i) != s.name[k]) {
            m_Doc.SetTraceName(i, s.name[k]);
            m_Doc.SetModifiedFlag(true);
        }
        m_TraceAxis[k] = std::clamp(s.axisNumber[k] - 1, 0, kViewMaxTraces - 1);
        m_AxisVisible[k] = s.shown[k];
        m_Doc.SetTraceClip(i, s.clip[k]);
        m_Doc.SetTraceLineWidth(i, s.width[k]);
        if (m_pVertAxis[k]) {
            m_pVertAxis[k]->SetBrush(&m_BackBrush);
            // The trace's name labels its axis.
            m_pVertAxis[k]->SetLabel(QString::fromStdString(m_Doc.GetTraceName(i)));
        }
    }
    m_Doc.SetClipWithAxesGap(s.clipWithAxesGap);
    // Comes after the loop, since the layout depends on the axis numbers and shown flags of all
    // traces together.
    UpdateAxisLayout();
    InvalidateView();
}

void CSkelmora::OnTraceFormat(int trace)
{
    CTraceFormat dlg(window());
    dlg.m_Settings = GetTraceFormat();
    dlg.m_bAcqView = IsAcqView();
    // Opens at the page of the given trace: with 16 rows a page, trace index 20 gives page index
    // 1. A negative trace means none in particular and opens the first page.
    dlg.m_Page = trace >= 0 ? trace / kTraceRowsPerPage : 0;
    dlg.m_Apply = [this](const STraceFormatSettings& s) { ApplyTraceFormat(s); };
    if (dlg.DoModal() == 1)
        ApplyTraceFormat(dlg.m_Settings);
}
