// CDTBoard and CAcqHardware.
#include "acquisition/dt/DTBoardDlgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "acquisition/dt/DTHost.h"
#include "kit/ExTooltipDialog.h"

// Builds two modal dialogs around a board: one returns the name of the board to use, the other
// shows a host's limits as read-only text. The chooser hands back the text of its box, not a list
// position, so whoever opens the board has to match that text to a board. The capabilities dialog
// copies the host's values into its fields while it is constructed and keeps no reference to the
// host, so later changes there don't appear. Widgets belong to their dialog through Qt parenting.
CDTBoard::CDTBoard(const std::vector<std::string>& names, bool noDevice, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Data Translation board"));
    auto* column = new QVBoxLayout(this);
    m_pNote = new QLabel(QStringLiteral("No comedi device was found (/dev/comedi*): only the simulated board, a "
                                        "demonstration, is offered."),
                         this);
    m_pNote->setWordWrap(true);
    m_pNote->setVisible(noDevice);
    column->addWidget(m_pNote);
    column->addWidget(new QLabel(QStringLiteral("Select a board from the list"), this));
    m_pBoard = new QComboBox(this);
    // Editable, so the text may be a name that isn't in the list, or empty.
    m_pBoard->setEditable(true);
    for (const std::string& n : names) m_pBoard->addItem(QString::fromStdString(n));
    if (!names.empty()) m_pBoard->setCurrentIndex(0);
    column->addWidget(m_pBoard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Accept dialog entries and activate process."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // The title shows whole in the title bar.
    FitCaption(this);
}

std::string CDTBoard::GetBoard() const
{
    return m_pBoard->currentText().toStdString();
}

// Cancel gives nullopt, while OK on an empty box gives an empty string; callers must treat the two
// separately.
std::optional<std::string> ChooseDTBoard(const std::vector<std::string>& names, bool noDevice, QWidget* parent)
{
    CDTBoard dlg(names, noDevice, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.GetBoard();
}

CAcqHardware::CAcqHardware(const CDTHost& host, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ADC-DAC Hardware"));
    auto* grid = new QGridLayout(this);
    // Each field is registered under its control id as it is made, which is what lets Field() find
    // it; the dialog owns the widget and m_Fields only points to it.
    const auto field = [this](int id, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setReadOnly(true);
        m_Fields.emplace_back(id, e);
        return e;
    };
    // Fixed notation keeps large rates out of exponent form: 1000000 shows as "1000000", not
    // "1e+06". Values are rounded, so 0.625 V with one decimal reads "0.6".
    const auto fixed = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    grid->addWidget(new QLabel(QStringLiteral("Hardware model: "), this), 0, 0);
    grid->addWidget(field(2544, QString::fromStdString(host.GetBoardName())), 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("A/D"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("D/A"), this), 1, 2);
    // Without D/A channels the D/A column keeps its fields but leaves them blank, apart from the
    // channel count, which reads 0.
    const bool dac = host.m_nDACChannels > 0;
    struct SRow {
        const char* label;
        int ad;
        QString adText;
        int da;
        QString daText;
        const char* unit;
    };
    const SRow rows[] = {
        {"Maximum channels", 2532, QStringLiteral("%1 / %2").arg(host.m_nMaxSEChannels).arg(host.m_nMaxDIChannels),
         2533, QString::number(host.m_nDACChannels), "SE / Diff"},
        {"Maximum rate", 2534, fixed(host.m_dADCMaxRate, 0), 2535, dac ? fixed(host.m_dDACMaxRate, 0) : QString(),
         "Hz"},
        {"Minimum rate", 2536, fixed(host.m_dADCMinRate, 0), 2537, dac ? fixed(host.m_dDACMinRate, 0) : QString(),
         "Hz"},
        {"Maximum range", 2538, fixed(host.m_dADCMaxVolts, 1), 2539, dac ? fixed(host.m_dDACMaxVolts, 1) : QString(),
         "V"},
        {"Minimum range", 2540, fixed(host.m_dADCMinVolts, 1), 2541, dac ? fixed(host.m_dDACMinVolts, 1) : QString(),
         "V"},
        {"Resolution", 2542, QString::number(host.m_nADCResolution), 2543,
         dac ? QString::number(host.m_nDACResolution) : QString(), "bits"},
        {"Multiplexed?", 2545, host.m_bSimultaneousSH ? QStringLiteral("false") : QStringLiteral("true"), 0, {}, ""},
    };
    // Rows 0 and 1 hold the model and the column headings. The seven table rows take 2 to 8, which
    // leaves r at 9 for the button.
    int r = 2;
    for (const SRow& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
        grid->addWidget(field(row.ad, row.adText), r, 1);
        // A zero id marks a row with no D/A field, as in the last one.
        if (row.da) grid->addWidget(field(row.da, row.daText), r, 2);
        grid->addWidget(new QLabel(QString::fromLatin1(row.unit), this), r, 3);
        ++r;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, r, 0, 1, 4);
}

// A linear search, ample for so few fields.
QLineEdit* CAcqHardware::Field(int id) const
{
    for (const auto& [fid, e] : m_Fields)
        if (fid == id) return e;
    return nullptr;
}
