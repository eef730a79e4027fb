/*
 * Builds the dialog for a sound file's format and source traces and exchanges it with m_Settings.
 * The caller sets m_Settings, m_DataRateKHz and m_NumTraces before running it, since the opening
 * exchange shows the first two and the trace check relies on the third. The second channel matters
 * only for stereo, so both its edit and its check against the recording depend on the channels
 * choice.
 */
#include "view/export/MakeWav.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"

namespace {

// Makes a titled box with n exclusive radio buttons and stores them in out, which must have room
// for n pointers. The box owns the buttons, their layout and the button group, so they go when it
// is deleted.
QGroupBox* MakeWavRadioGroup(QWidget* parent, const QString& title, const char* const* names, int n, QRadioButton** out)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < n; ++i) {
        out[i] = new QRadioButton(QString::fromUtf8(names[i]), group);
        buttons->addButton(out[i]);
        layout->addWidget(out[i]);
    }
    return group;
}

// A channel's trace must be one the recording has: a missing one has no samples to write.
void CheckTraceExists(CDataExchange* pDX, QWidget* box, const char* channel, int trace, int numTraces)
{
    // Traces are counted from 1 here, so the highest valid number equals numTraces: with 4 traces,
    // 4 passes and 5 is refused. Filling the controls never brings up the message.
    if (!pDX->m_bSaveAndValidate || trace <= numTraces) return;
    Host().MessageBox(StrFormat("%s: the recording has no trace %d (it has %d trace%s).", channel, trace, numTraces,
                                numTraces == 1 ? "" : "s"),
                      MB_ICONEXCLAMATION);
    // Naming the box ties the failure to the edit that holds the wrong trace number.
    pDX->Fail(box);
}

} // namespace

CMakeWav::CMakeWav(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Make Audio File"));
    static const char* const kResolution[] = {"8 bit", "16 bit"};
    static const char* const kChannels[] = {"Mono", "Stereo"};
    // The order of these names fixes the stored index, with 3 meaning the native rate; the counts
    // passed below must match the lists and the member arrays.
    static const char* const kFrequency[] = {"11.025 kHz", "22.05 kHz", "44.10 kHz", "native"};
    auto* resolution = MakeWavRadioGroup(this, tr("Resolution"), kResolution, 2, m_pResolution);
    auto* channels = MakeWavRadioGroup(this, tr("Channels"), kChannels, 2, m_pChannels);
    auto* frequency = MakeWavRadioGroup(this, tr("Frequency"), kFrequency, 4, m_pFrequency);
    m_pCh1 = new CEditEnter(this);
    m_pCh2 = new CEditEnter(this);
    m_pRate = new CEditEnter(this);
    m_pRate->setReadOnly(true);
    m_pNormalize = new QCheckBox(tr("Normalize"), this);
    m_pVisibleOnly = new QCheckBox(tr("Visible only"), this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(resolution, 0, 0);
    grid->addWidget(channels, 0, 1);
    grid->addWidget(frequency, 0, 2, 2, 1);
    grid->addWidget(new QLabel(tr("Ch 1"), this), 2, 0);
    grid->addWidget(m_pCh1, 2, 1);
    grid->addWidget(new QLabel(tr("Ch 2"), this), 3, 0);
    grid->addWidget(m_pCh2, 3, 1);
    grid->addWidget(new QLabel(tr("data rate (kHz)"), this), 4, 0);
    grid->addWidget(m_pRate, 4, 1);
    grid->addWidget(m_pNormalize, 5, 0, 1, 2);
    grid->addWidget(m_pVisibleOnly, 6, 0, 1, 2);
    grid->addWidget(box, 7, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // clicked is sent for a user's click but not when code checks a button, so these two
    // connections do not set the state the dialog opens with.
    connect(m_pChannels[0], &QRadioButton::clicked, this, [this] { m_pCh2->setEnabled(false); });
    connect(m_pChannels[1], &QRadioButton::clicked, this, [this] { m_pCh2->setEnabled(true); });
    AddToolTip(m_pNormalize, tr("Set peak-to-peak to give full volume."));
    AddToolTip(m_pVisibleOnly, tr("Write sound file from visible screen only (else whole file)"));
}

bool CMakeWav::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    // Sets the opening state of the second channel's edit, enabled for stereo (index 1) only.
    m_pCh2->setEnabled(m_Settings.m_Channels == 1);
    return true;
}

void CMakeWav::DoDataExchange(CDataExchange* pDX)
{
    CMakeWavSettings& s = m_Settings;
    DDX_RadioIndex(pDX, m_pResolution, 2, s.m_Resolution);
    // The channels choice is exchanged before the trace numbers because the check of the second
    // trace below depends on the value just read.
    DDX_RadioIndex(pDX, m_pChannels, 2, s.m_Channels);
    DDX_RadioIndex(pDX, m_pFrequency, 4, s.m_Frequency);
    DDX_Text(pDX, m_pCh1, s.m_Ch1);
    // The fixed range supplies the lower limit of 1, which CheckTraceExists does not test.
    DDV_MinMaxInt(pDX, m_pCh1, s.m_Ch1, 1, 128);
    CheckTraceExists(pDX, m_pCh1, "Ch 1", s.m_Ch1, m_NumTraces);
    DDX_Text(pDX, m_pCh2, s.m_Ch2);
    DDV_MinMaxInt(pDX, m_pCh2, s.m_Ch2, 1, 128);
    // With mono the second number must still be from 1 to 128, but it may name a trace the
    // recording lacks, as it is not used.
    if (s.m_Channels == 1) CheckTraceExists(pDX, m_pCh2, "Ch 2", s.m_Ch2, m_NumTraces);
    // The rate goes to the dialog only and is never read back, so the two decimals shown cannot
    // round the caller's m_DataRateKHz.
    if (!pDX->m_bSaveAndValidate) DDX_DoubleDigits(pDX, m_pRate, m_DataRateKHz, 2);
    DDX_Check(pDX, m_pNormalize, s.m_Normalize);
    DDX_Check(pDX, m_pVisibleOnly, s.m_VisibleOnly);
}
