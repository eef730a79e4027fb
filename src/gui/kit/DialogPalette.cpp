/*
 * Edits a 256-entry colour ramp in place: each button handler changes m_Ramp, then redraws it into
 * m_Image and refreshes the boxes that describe the selected entry. Painting only copies m_Image,
 * so a change to the ramp stays invisible until DrawCell, DrawRamp or DrawAll has run. Changes to
 * nodes go through Interpolate first, since the entries between nodes are computed from them.
 * Edits go straight into m_Ramp and are not undone by Cancel, so the caller should take the ramp
 * only after IDOK.
 */
#include "kit/DialogPalette.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "platform/File.h"

namespace {
FileDialogSpec PalFileSpec()
{
    FileDialogSpec spec;
    spec.filter = "Palette files (*.PAL)|*.PAL|";
    spec.defaultExt = "PAL";
    spec.initialName = "*.PAL";
    return spec;
}
} // namespace

CDialogPalette::CDialogPalette(QWidget* parent)
    : CExTooltipDialog(parent), m_pRedEdit(new CEditEnter(this)), m_pGreenEdit(new CEditEnter(this)),
      m_pBlueEdit(new CEditEnter(this)), m_pSelectionEdit(new CEditEnter(this)),
      m_pModifyButton(new QPushButton(QStringLiteral("Modify..."), this)), m_pAddButton(new QPushButton(QStringLiteral("Add"), this)),
      m_pDeleteButton(new QPushButton(QStringLiteral("Delete"), this)),
      m_pDeleteAllButton(new QPushButton(QStringLiteral("Delete all"), this)),
      m_pLoadButton(new QPushButton(QStringLiteral("Load..."), this)), m_pSaveButton(new QPushButton(QStringLiteral("Save..."), this)),
      m_pOkButton(new QPushButton(QStringLiteral("OK"), this)), m_pCancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    // The boxes only report the selected entry; ShowEntry fills them, and colours change through
    // Modify.
    for (CEditEnter* e : {m_pRedEdit, m_pGreenEdit, m_pBlueEdit, m_pSelectionEdit}) {
        e->setReadOnly(true);
        e->setMaximumWidth(60);
    }
    auto* colour = new QGroupBox(QStringLiteral("Colour"), this);
    auto* cl = new QGridLayout(colour);
    cl->addWidget(new QLabel(QStringLiteral("Red"), colour), 0, 0);
    cl->addWidget(m_pRedEdit, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Green"), colour), 1, 0);
    cl->addWidget(m_pGreenEdit, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("Blue"), colour), 2, 0);
    cl->addWidget(m_pBlueEdit, 2, 1);
    cl->addWidget(new QLabel(QStringLiteral("Selection"), colour), 3, 0);
    cl->addWidget(m_pSelectionEdit, 3, 1);
    cl->addWidget(m_pModifyButton, 4, 0, 1, 2);
    auto* nodes = new QGroupBox(QStringLiteral("Nodes"), this);
    auto* nl = new QVBoxLayout(nodes);
    for (QPushButton* b : {m_pAddButton, m_pDeleteButton, m_pDeleteAllButton}) nl->addWidget(b);
    auto* files = new QGroupBox(QStringLiteral("Files"), this);
    auto* fl = new QVBoxLayout(files);
    fl->addWidget(m_pLoadButton);
    fl->addWidget(m_pSaveButton);
    auto* side = new QVBoxLayout;
    side->addWidget(colour);
    side->addWidget(nodes);
    side->addWidget(files);
    side->addStretch(1);
    side->addWidget(m_pOkButton);
    side->addWidget(m_pCancelButton);
    auto* layout = new QHBoxLayout(this);
    // The image is painted on the dialog itself and is no child widget, so the layout must keep
    // its place free: the left margin is 10 + 352 + 10 = 372 pixels.
    layout->setContentsMargins(kOrigin + kImageWidth + kOrigin, kOrigin, kOrigin, kOrigin);
    layout->addLayout(side);
    setMinimumHeight(kImageHeight + 2 * kOrigin);
    // An auto-default button becomes the default when it gets the focus; turning that off keeps
    // Enter on OK.
    for (QPushButton* b : {m_pModifyButton, m_pAddButton, m_pDeleteButton, m_pDeleteAllButton, m_pLoadButton, m_pSaveButton,
                           m_pCancelButton})
        b->setAutoDefault(false);
    m_pOkButton->setDefault(true);

    connect(m_pModifyButton, &QPushButton::clicked, this, &CDialogPalette::OnModify);
    connect(m_pAddButton, &QPushButton::clicked, this, &CDialogPalette::OnAdd);
    connect(m_pDeleteButton, &QPushButton::clicked, this, &CDialogPalette::OnDelete);
    connect(m_pDeleteAllButton, &QPushButton::clicked, this, &CDialogPalette::OnDeleteAll);
    connect(m_pLoadButton, &QPushButton::clicked, this, &CDialogPalette::OnLoad);
    connect(m_pSaveButton, &QPushButton::clicked, this, &CDialogPalette::OnSave);
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool CDialogPalette::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // The selection and the previous cell start on the same entry, as SelectEntry needs them to
    // agree.
    m_nSelected = 0;
    m_nPrevColumn = m_nPrevRow = 0;
    // A new QImage has undefined pixels, and DrawCell paints only its own 20 x 20 square, so this
    // fill is what shows in the gaps between cells and around the ramp. The drawing functions
    // return early until the image exists.
    m_Image = QImage(kImageWidth, kImageHeight, QImage::Format_RGB32);
    m_Image.fill(palette().color(QPalette::Button));
    DrawAll();
    ShowEntry();
    AddToolTip(m_pSelectionEdit, QStringLiteral("Shows selected cell in palette."));
    AddToolTip(m_pRedEdit, QStringLiteral("Shows amount of red in selected cell."));
    AddToolTip(m_pGreenEdit, QStringLiteral("Shows amount of green in selected cell."));
    AddToolTip(m_pBlueEdit, QStringLiteral("Shows amount of blue in selected cell."));
    AddToolTip(m_pModifyButton, QStringLiteral("Click to modify colour of selected cell."));
    AddToolTip(m_pAddButton, QStringLiteral("Click to add node at selected cell.\nRamps are calculated from node to node"));
    AddToolTip(m_pDeleteButton, QStringLiteral("Click to delete node at selected cell.\nDelete selected node"));
    AddToolTip(m_pDeleteAllButton, QStringLiteral("Click to delete all nodes.\nDelete every node between first and last"));
    AddToolTip(m_pLoadButton, QStringLiteral("Click to load previously-saved ramp."));
    AddToolTip(m_pSaveButton, QStringLiteral("Click to save colour ramp as pal file."));
    AddToolTip(m_pOkButton, QStringLiteral("Accept dialog entries and return."));
    AddToolTip(m_pCancelButton, QStringLiteral("Abandon dialog entries and return."));
    return true;
}

// Repaints one whole cell from the ramp, its node flag and the selection, so it also removes a
// frame that no longer applies. Entry 37 is column 5, row 2, drawn at (110, 44) in the image.
void CDialogPalette::DrawCell(int entry)
{
    if (entry < 0 || entry >= CColourRamp::kEntries || m_Image.isNull()) return;
    const int column = entry % 16, row = entry / 16;
    const QRect outer(kPitch * column, kPitch * row, kCellWidth, kCellHeight);
    QPainter p(&m_Image);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(outer, face);
    // An entry that is no node gets its frame in the background colour, which makes it invisible.
    p.setPen(m_Ramp.m_Nodes[entry] ? QColor(0xFF, 0, 0) : face);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
    // reduced by 1 to stay within the cell.
    p.drawRoundedRect(outer.adjusted(0, 0, -1, -1), 3, 3);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    p.fillRect(inner, QColor(m_Ramp.m_Red[entry], m_Ramp.m_Green[entry], m_Ramp.m_Blue[entry]));
    // The selection frame lies just inside the node frame, so a selected node shows both.
    p.setPen(entry == m_nSelected ? QColor(Qt::white) : face);
    p.drawRect(inner.adjusted(0, 0, -1, -1));
}

void CDialogPalette::DrawRamp()
{
    if (m_Image.isNull()) return;
    QPainter p(&m_Image);
    // One pixel column per entry, so the strip takes 256 of the image's 352 columns. It starts at
    // 362, below the last row of cells, which ends at 15 * 22 + 20 = 350.
    for (int x = 0; x < CColourRamp::kEntries; ++x) {
        p.setPen(QColor(m_Ramp.m_Red[x], m_Ramp.m_Green[x], m_Ramp.m_Blue[x]));
        p.drawLine(x, kRampTop, x, kImageHeight - 1);
    }
}

void CDialogPalette::DrawAll()
{
    for (int i = 0; i < CColourRamp::kEntries; ++i) DrawCell(i);
    DrawRamp();
    update();
}

void CDialogPalette::ShowEntry()
{
    const int i = m_nSelected;
    m_pSelectionEdit->setText(QString::number(i));
    m_Red = QString::number(m_Ramp.m_Red[i]);
    m_Green = QString::number(m_Ramp.m_Green[i]);
    m_Blue = QString::number(m_Ramp.m_Blue[i]);
    m_pRedEdit->setText(m_Red);
    m_pGreenEdit->setText(m_Green);
    m_pBlueEdit->setText(m_Blue);
}

void CDialogPalette::paintEvent(QPaintEvent* e)
{
    CExTooltipDialog::paintEvent(e);
    QPainter p(this);
    p.drawImage(kOrigin, kOrigin, m_Image);
}

// Inverts DrawCell's layout: dialog point (125, 60) is (115, 50) in the image, so column 5, row 2,
// entry 37. The two-pixel gap right of or below a cell counts as that cell. On false, entry is
// left untouched.
bool CDialogPalette::HitCell(const QPoint& dialogPoint, int& entry)
{
    const int x = dialogPoint.x() - kOrigin, y = dialogPoint.y() - kOrigin;
    // Tested before dividing, because integer division rounds towards zero: -5 / 22 is 0 and would
    // hit the first column.
    if (x < 0 || y < 0) return false;
    const int column = x / kPitch, row = y / kPitch;
    if (column >= 16 || row >= 16) return false;   // the ramp strip lies below row 15
    entry = 16 * row + column;
    return true;
}

void CDialogPalette::SelectEntry(int entry)
{
    if (entry < 0 || entry >= CColourRamp::kEntries) return;
    // The old cell must be worked out before the members are overwritten. m_nSelected changes
    // before the two DrawCell calls, so the old cell loses its white frame and the new one gains
    // it.
    const int previous = 16 * m_nPrevRow + m_nPrevColumn;
    m_nSelected = entry;
    m_nPrevColumn = entry % 16;
    m_nPrevRow = entry / 16;
    DrawCell(previous);
    DrawCell(entry);
    // Paints at once, where DrawAll's update() waits for the event loop.
    repaint();
    ShowEntry();
}

void CDialogPalette::mousePressEvent(QMouseEvent* e)
{
    int entry = 0;
    if (e->button() == Qt::LeftButton && HitCell(e->position().toPoint(), entry)) SelectEntry(entry);
    CExTooltipDialog::mousePressEvent(e);
}

// Interpolation must come first, as both the drawing and the boxes read the entries it computes.
void CDialogPalette::InterpolateAndRedraw()
{
    m_Ramp.Interpolate();
    DrawAll();
    ShowEntry();
}

void CDialogPalette::OnModify()
{
    const int i = m_nSelected;
    const QColor c = QColorDialog::getColor(QColor(m_Ramp.m_Red[i], m_Ramp.m_Green[i], m_Ramp.m_Blue[i]), this);
    // Cancelling the colour dialog returns an invalid colour; the ramp then stays as it was.
    if (!c.isValid()) return;
    m_Ramp.m_Red[i] = std::uint8_t(c.red());
    m_Ramp.m_Green[i] = std::uint8_t(c.green());
    m_Ramp.m_Blue[i] = std::uint8_t(c.blue());
    ShowEntry();
    // Only a node's colour shapes its neighbours. On another entry the new colour simply stands,
    // and Add can then make that entry a node with this colour.
    if (m_Ramp.m_Nodes[i]) m_Ramp.Interpolate();
    DrawAll();
    ShowEntry();
}

void CDialogPalette::OnAdd()
{
    // The entry becomes a node with the colour it has now; adding one that already is a node
    // leaves its flag unchanged.
    m_Ramp.m_Nodes[m_nSelected] = 1;
    InterpolateAndRedraw();
}

void CDialogPalette::OnDelete()
{
    // The first and last entries, 0 and 255, stay nodes, so each entry between them has a node on
    // either side to interpolate from. OnDeleteAll spares them too.
    if (m_nSelected == 0 || m_nSelected == CColourRamp::kEntries - 1) return;
    m_Ramp.m_Nodes[m_nSelected] = 0;
    InterpolateAndRedraw();
}

void CDialogPalette::OnDeleteAll()
{
    for (int i = 1; i < CColourRamp::kEntries - 1; ++i) m_Ramp.m_Nodes[i] = 0;
    InterpolateAndRedraw();
}

void CDialogPalette::OnSave()
{
    const auto chosen = Host().ChooseSaveFile(PalFileSpec());
    // No choice or an empty path means there is nothing to save, and no message is shown.
    if (!chosen || chosen->empty()) return;
    try {
        m_Ramp.SavePalFile(*chosen);
    } catch (const std::exception&) {   // nothing is left half-written: the old file stays as it was
        AfxMessageBox(QStringLiteral("Unable to open file for writing"), MB_ICONSTOP);
    }
}

void CDialogPalette::OnLoad()
{
    const auto chosen = Host().ChooseOpenFiles(PalFileSpec());
    // Only the first chosen file is loaded.
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    const CColourRamp::LoadResult r = m_Ramp.LoadPalFile(chosen->front());
    if (r == CColourRamp::openFailed) {
        AfxMessageBox(QStringLiteral("Failed to open file."));
        return;
    }
    // Unlike a failed open, a read error does not return: whatever the ramp holds after the
    // attempt is interpolated and shown.
    if (r == CColourRamp::readError) AfxMessageBox(QStringLiteral("Error during reading"));
    InterpolateAndRedraw();
}
