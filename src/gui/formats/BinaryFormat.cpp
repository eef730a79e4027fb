/*
 * Edits the layout of a raw binary file: trace count, sample interval, sample type and a flag to
 * make it the default. The caller fills m_Format, runs the dialog and reads m_Format back after
 * OK; DoDataExchange carries the values both ways and checks their ranges. EditBinaryDefaults does
 * the same for the program-wide defaults.
 */
#include "formats/BinaryFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formats/OkCancel.h"
#include "kit/EditEnter.h"
#include "formats/BinaryDoc.h"
#include "platform/Host.h"

namespace {

// The lower limit is above zero, so an interval of 0 is refused as well as a negative one.
constexpr float kMinInterval = 1e-8f;   // ms
constexpr float kMaxInterval = 1e10f;

// The position in this table, in kTypeTips and in m_pType is the number stored as m_SampleType, so
// all three must keep the same order.
const char* const kTypeTexts[4] = {"2-byte (short) signed integer", "4-byte (long) signed integer", "4-byte float",
                                   "8-byte double"};
const char* const kTypeTips[4] = {"Data stored in 2-byte signed integer format.",
                                  "Data stored in 4-byte signed integer format.",
                                  "Data stored in 4-byte floating-point format.",
                                  "Data stored in 8-byte floating-point format."};

} // namespace

CBinaryFormat::CBinaryFormat(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Binary File Properties"));
    m_pTraces = new CEditEnter(this);
    m_pInterval = new CEditEnter(this);
    auto* group = new QGroupBox(tr("Binary type"), this);
    auto* radios = new QVBoxLayout(group);
    // The group makes the four buttons exclusive and gives each its type number as id.
    auto* exclusive = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_pType[i] = new QRadioButton(tr(kTypeTexts[i]), group);
        exclusive->addButton(m_pType[i], i);
        radios->addWidget(m_pType[i]);
    }
    m_pMakeDefault = new QCheckBox(tr("Make default"), this);
    auto* note = new QLabel(tr("NOTE: to change the default binary format after setting, select the File > Open "
                               "options > Set binary defaults command"),
                            this);
    note->setWordWrap(true);
    const SOkCancel buttons = MakeOkCancel(this);
    m_pOK = buttons.ok;
    m_pCancel = buttons.cancel;

    auto* form = new QFormLayout;
    form->addRow(tr("Number of traces (assume interleaved)"), m_pTraces);
    form->addRow(tr("Sample interval (ms)"), m_pInterval);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(m_pMakeDefault);
    layout->addWidget(note);
    layout->addLayout(buttons.row);

    // Until the caller sets them.
    m_Format.m_NumTraces = 0;
    // Below kMinInterval, so this start value does not pass the range check in DoDataExchange
    // until a real interval is entered.
    m_Format.m_SampleInterval = 0.0f;
    // No button has index -1, so the dialog opens with no type selected unless the caller sets
    // one.
    m_Format.m_SampleType = -1;
    m_Format.m_MakeDefault = 0;
}

bool CBinaryFormat::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOK, tr("Accept dialog entries and activate process."));
    AddToolTip(m_pCancel, tr("Abandon dialog entries and return."));
    AddToolTip(m_pInterval, tr("Enter the sample interval for the file."));
    AddToolTip(m_pTraces, tr("Enter number of traces in record."));
    for (int i = 0; i < 4; ++i) AddToolTip(m_pType[i], tr(kTypeTips[i]));
    AddToolTip(m_pMakeDefault, tr("Make the current format the default for reading subsequent bin files."));
    UpdateData(false);
    return true;
}

void CBinaryFormat::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTraces, m_Format.m_NumTraces);
    // By the MFC convention each DDV check directly follows the DDX call of the same control, so
    // that a refusal points at the right box.
    DDV_MinMaxInt(pDX, m_pTraces, m_Format.m_NumTraces, 1, kBinaryMaxTraces);
    DDX_Text(pDX, m_pInterval, m_Format.m_SampleInterval);
    DDV_MinMaxFloat(pDX, m_pInterval, m_Format.m_SampleInterval, kMinInterval, kMaxInterval);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked, so the check below sees a value that belongs to no
        // button. The first button stands for the whole set as the control to report.
        int type = -1;
        for (int i = 0; i < 4; ++i)
            if (m_pType[i]->isChecked()) type = i;
        DDV_MinMaxInt(pDX, m_pType[0], type, kBinaryInt16, kBinaryDouble);
        m_Format.m_SampleType = type;
    } else {
        // Each button is set from the comparison: type 2 checks the third button and unchecks the
        // others.
        for (int i = 0; i < 4; ++i) m_pType[i]->setChecked(i == m_Format.m_SampleType);
    }
    DDX_Check(pDX, m_pMakeDefault, m_Format.m_MakeDefault);
}

void CBinaryFormat::EditBinaryDefaults(QWidget* parent)
{
    CBinaryFormat dlg(parent);
    // The dialog works on its own m_Format, and BinaryDefaults is written only after IDOK, so
    // Cancel leaves the defaults as they were.
    dlg.m_Format = BinaryDefaults;
    if (dlg.DoModal() == IDOK) BinaryDefaults = dlg.m_Format;
}
