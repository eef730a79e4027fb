/*
 * Builds the dialog for a video's length, timing, sound and starting state, and exchanges its
 * controls with m_Settings. Frame rate, scroll step and tape speed factor depend on each other, so
 * leaving one of these edits reads the whole dialog, recalculates one value and shows the result.
 * A new rate or factor changes the step, while a new step changes the factor; the frame rate is
 * never recalculated.
 */
#include "view/export/MakeVideo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CMakeVideo::CMakeVideo(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Make Video"));
    m_pDuration = new CEditEnter(this);
    m_pFrameRate = new CEditEnter(this);
    m_pStep = new CEditEnter(this);
    m_pFactor = new CEditEnter(this);
    m_pCh1 = new CEditEnter(this);
    m_pCh2 = new CEditEnter(this);
    m_pStartCleared = new QCheckBox(tr("Start cleared"), this);
    auto* audio = new QGroupBox(tr("Audio"), this);
    auto* audioLayout = new QHBoxLayout(audio);
    // Audio and sample depth have a button group each, so a choice in one does not clear the
    // choice in the other.
    auto* audioGroup = new QButtonGroup(audio);
    const char* const audioNames[3] = {"None", "Mono", "Stereo"};
    // The loop index is also the stored value of m_Audio: 0 none, 1 mono, 2 stereo. A new choice
    // in between would shift the meaning of the later ones.
    for (int i = 0; i < 3; ++i) {
        m_pAudio[i] = new QRadioButton(tr(audioNames[i]), audio);
        audioGroup->addButton(m_pAudio[i]);
        audioLayout->addWidget(m_pAudio[i]);
    }
    auto* depth = new QGroupBox(tr("Sample depth"), this);
    auto* depthLayout = new QHBoxLayout(depth);
    auto* depthGroup = new QButtonGroup(depth);
    m_pDepth[0] = new QRadioButton(tr("8 bit"), depth);
    m_pDepth[1] = new QRadioButton(tr("16 bit"), depth);
    for (QRadioButton* b : m_pDepth) {
        depthGroup->addButton(b);
        depthLayout->addWidget(b);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("duration (s)\n(of neuro recording)"), this), 0, 0);
    grid->addWidget(m_pDuration, 0, 1);
    grid->addWidget(new QLabel(tr("frame rate (fps)"), this), 1, 0);
    grid->addWidget(m_pFrameRate, 1, 1);
    grid->addWidget(new QLabel(tr("scroll step (ms)"), this), 2, 0);
    grid->addWidget(m_pStep, 2, 1);
    grid->addWidget(new QLabel(tr("tape speed factor"), this), 3, 0);
    grid->addWidget(m_pFactor, 3, 1);
    grid->addWidget(audio, 4, 0, 1, 2);
    grid->addWidget(depth, 5, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Ch 1"), this), 6, 0);
    grid->addWidget(m_pCh1, 6, 1);
    grid->addWidget(new QLabel(tr("Ch 2"), this), 7, 0);
    grid->addWidget(m_pCh2, 7, 1);
    grid->addWidget(m_pStartCleared, 8, 0, 1, 2);
    grid->addWidget(box, 9, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Rate and factor share one handler because a change to either has the same result, a new
    // step.
    connect(m_pFrameRate, &QLineEdit::editingFinished, this, &CMakeVideo::OnRateOrFactorLeft);
    connect(m_pFactor, &QLineEdit::editingFinished, this, &CMakeVideo::OnRateOrFactorLeft);
    connect(m_pStep, &QLineEdit::editingFinished, this, &CMakeVideo::OnStepLeft);
}

bool CMakeVideo::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Shows the settings the caller has placed in m_Settings by the time the dialog opens.
    UpdateData(false);
    return true;
}

void CMakeVideo::DoDataExchange(CDataExchange* pDX)
{
    // The reference makes the exchange read and write m_Settings directly, so the handlers below
    // find the typed values there after UpdateData(true).
    CMakeVideoSettings& s = m_Settings;
    DDX_Text(pDX, m_pDuration, s.m_Duration);
    DDV_MinMaxFloat(pDX, m_pDuration, s.m_Duration, 0.001f, 10000.0f);
    DDX_Text(pDX, m_pFrameRate, s.m_FrameRate);
    // The lower limit of 1 also keeps the frame rate usable as a divisor when the step is
    // calculated from it.
    DDV_MinMaxInt(pDX, m_pFrameRate, s.m_FrameRate, 1, 60);
    DDX_Text(pDX, m_pStep, s.m_ScrollStep);
    DDV_MinMaxFloat(pDX, m_pStep, s.m_ScrollStep, 0.01f, 100000.0f);
    DDX_Text(pDX, m_pFactor, s.m_TapeSpeed);
    DDV_MinMaxFloat(pDX, m_pFactor, s.m_TapeSpeed, 0.001f, 1000.0f);
    DDX_RadioIndex(pDX, m_pAudio, 3, s.m_Audio);
    DDX_RadioIndex(pDX, m_pDepth, 2, s.m_SampleDepth);
    DDX_Text(pDX, m_pCh1, s.m_Ch1);
    // The channel numbers are checked whatever the audio choice is, so they must be from 1 to 16
    // even with sound set to none.
    DDV_MinMaxInt(pDX, m_pCh1, s.m_Ch1, 1, 16);
    DDX_Text(pDX, m_pCh2, s.m_Ch2);
    DDV_MinMaxInt(pDX, m_pCh2, s.m_Ch2, 1, 16);
    DDX_Check(pDX, m_pStartCleared, s.m_StartCleared);
}

void CMakeVideo::OnRateOrFactorLeft()
{
    // A refused value ends the handler before anything is recalculated, and the edits keep what
    // was typed.
    if (!UpdateData(true)) return;
    // At 25 frames per second and factor 1 the step becomes 1 x 1000 / 25 = 40 ms; raising the
    // rate to 50 halves it to 20 ms.
    m_Settings.StepFromFactor();
    UpdateData(false);
}

void CMakeVideo::OnStepLeft()
{
    if (!UpdateData(true)) return;
    // The rate is held and the factor follows: a step of 20 ms at 25 frames per second gives 20 x
    // 25 / 1000 = 0.5.
    m_Settings.FactorFromStep();
    UpdateData(false);
}
