/*
 * Builds the two set-up pages of the sound-input window and carries the quality choices between
 * the radio buttons, the page's index members and the document. InitFromDoc turns the document's
 * rate, second-channel flag and bit depth into indices and shows them. A click runs Apply, which
 * reads the indices back and asks the view for each change in turn. When the user refuses to lose
 * recorded data, the view calls a Set...Radio method while Apply is still running, so index and
 * button return to the old choice.
 */
#include "acquisition/sound/AcqPropPageMic.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/sound/MicAcqView.h"
#include "kit/DataExchange.h"

CAcqPropPageMicRec::CAcqPropPageMicRec(CMicAcqView& view, QWidget* parent)
    : CAcqPropPageRecCommon(
          view,
          QStringLiteral("Use the system's sound settings to choose the default audio recording device and to set the "
                         "recording level.\n\nPress any letter or number key to enter it as a marker into the data "
                         "while recording."),
          parent)
{}

namespace {

// A box of radio buttons with ids and tooltips; each click applies the page.
template <std::size_t N>
void MicQualityGroup(CAcqPropPageMicQuality* page, QVBoxLayout* column, const char* title,
                     std::array<QRadioButton*, N>& buttons, const std::array<const char*, N>& names,
                     const std::array<int, N>& ids, const std::array<const char*, N>& tips)
{
    // Qt ownership frees everything: the box belongs to the page, and the layout, group and
    // buttons belong to the box.
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf8(names[i]), box);
        buttons[i]->setObjectName(QString::number(ids[i]));
        page->AddToolTip(buttons[i], QString::fromUtf8(tips[i]));
        group->addButton(buttons[i], int(i));
        inner->addWidget(buttons[i]);
        // Qt emits clicked for user action and not for setChecked, so putting a radio back from
        // code does not run Apply again.
        QObject::connect(buttons[i], &QRadioButton::clicked, page, [page] { page->Apply(); });
    }
    column->addWidget(box);
}

}   // namespace

CAcqPropPageMicQuality::CAcqPropPageMicQuality(CMicAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Quality"), parent), m_View(view), m_Doc(view.GetAcqDocument())
{
    auto* column = new QVBoxLayout(this);
    MicQualityGroup<3>(
        this, column, "Sample rate (Hz)", m_pRate, {"11025", "22050", "44100"}, {3161, 3162, 3163},
        {"low sample rate", "mid sample rate (usually suitable for extracellular recording)", "high sample rate"});
    MicQualityGroup<2>(this, column, "Channels", m_pStereo, {"Mono", "Stereo"}, {3164, 3165},
                       {"mono (1-trace recording)", "stereo (2-trace recording)"});
    MicQualityGroup<2>(this, column, "Resolution", m_pResolution, {"8 bits", "16 bits"}, {3166, 3167},
                       {"low resolution recording", "high resolution recording"});
    column->addStretch(1);
}

void CAcqPropPageMicQuality::DoDataExchange(CDataExchange* pDX)
{
    // Reading leaves the value as it was when no button is checked. Showing clamps it, so an index
    // of 5 in a group of three checks the last button instead of reading past the array.
    const auto exchange = [pDX](auto& buttons, int& value) {
        if (pDX->m_bSaveAndValidate) {
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isChecked()) value = int(i);
        } else {
            buttons[std::size_t(std::clamp(value, 0, int(buttons.size()) - 1))]->setChecked(true);
        }
    };
    exchange(m_pRate, m_nRateChoice);
    exchange(m_pStereo, m_nStereo);
    exchange(m_pResolution, m_nResolution);
}

void CAcqPropPageMicQuality::InitFromDoc()
{
    // Rounding lets a rate such as 44099.7 Hz still match 44,100 and give index 2.
    const long hz = std::lround(m_Doc.GetSampleRateHz());
    m_nRateChoice = hz == 11025 ? 0 : hz == 44100 ? 2 : 1;
    m_nStereo = m_Doc.m_bChanOn[1] ? 1 : 0;
    m_nResolution = m_Doc.m_nADCBits == 8 ? 0 : 1;
    UpdateData(false);
    UpdateStateControls();
}

bool CAcqPropPageMicQuality::Apply()
{
    if (!UpdateData(true)) return false;
    // A refused change (recorded data kept) leaves the document as it was and the radio put back.
    m_View.SetSampleRate(kRates[std::size_t(std::clamp(m_nRateChoice, 0, 2))]);
    m_View.SetChannelCount(m_nStereo ? 2 : 1);
    // The bit depth follows only an accepted size. PrepareStart derives the bytes per sample from
    // it, so changing it after a refusal would bring the same question back at the next start.
    if (m_View.SetBytesPerSample(m_nResolution == 1 ? 2 : 1)) m_Doc.m_nADCBits = m_nResolution == 1 ? 16 : 8;
    return true;
}

void CAcqPropPageMicQuality::UpdateStateControls()
{
    const bool idle = g_eAcqState == eAcqIdle;
    for (QRadioButton* b : m_pRate) b->setEnabled(idle);
    for (QRadioButton* b : m_pStereo) b->setEnabled(idle);
    for (QRadioButton* b : m_pResolution) b->setEnabled(idle);
}

void CAcqPropPageMicQuality::SetStereoRadio(int channels)
{
    // The argument is the channel count, not the index: 2 gives index 1. UpdateData(false) then
    // rewrites all three groups from the members.
    m_nStereo = channels != 1 ? 1 : 0;
    UpdateData(false);
}

void CAcqPropPageMicQuality::SetRateRadio(int hz)
{
    m_nRateChoice = hz == 11025 ? 0 : hz == 44100 ? 2 : 1;
    UpdateData(false);
}

void CAcqPropPageMicQuality::SetResolutionRadio(int bytes)
{
    m_nResolution = bytes != 1 ? 1 : 0;
    UpdateData(false);
}
