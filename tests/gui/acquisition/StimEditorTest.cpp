// The pulse-sequence editor and its sequencer dialog on a recording document with two output
// channels (+-10 V): adding, changing and deleting pulses, the preview's columns and a click that
// picks a pulse, the sequencer's values and its "Clear all", Reset and Pause of the repetition
// counter.
#include "support/KitTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "acquisition/AcqDoc.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "acquisition/stimulus/PulseSequencer.h"
#include "acquisition/stimulus/StimPreview.h"
#include "kit/NumericEditWithSpin.h"
#include "support/ScriptedHost.h"

namespace {

// A left-button press on the (hidden) preview strip at (x, y).
void PressStrip(QWidget* strip, int x, int y)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
}

class StimEditorTest : public ::testing::Test {
protected:
    StimEditorTest()
    {
        m_Doc.m_nDACsInUse = 2;
        m_Doc.m_dPreviewDuration = 100.0;
        m_pEditor = std::make_unique<cAcqPropPageStimAdv>(m_Doc);
        m_pEditor->UpdateFromDoc();
        // 400 columns from y 10 to 220: zero line 115, 10 pixels a volt.
        m_pEditor->Strip()->resize(400, 220);
        m_pEditor->Strip()->Recompute();
    }
    // A pulse added through the edits (pulse number 0).
    void AddPulse(float delay, float plateau, float amplitude)
    {
        m_pEditor->m_pPulse->SetIntValue(0, true);
        m_pEditor->m_pDelay->SetFloatValue(delay, true);
        m_pEditor->m_pPlateau->SetFloatValue(plateau, true);
        m_pEditor->m_pAmplitude->SetFloatValue(amplitude, true);
        m_pEditor->OnAdd();
    }
    std::vector<std::unique_ptr<COutputPulse>>& Pulses(int c) { return m_Doc.m_arOutputPulses[std::size_t(c)]; }

    CScriptedHost m_Host;
    CAcqDoc m_Doc;
    std::unique_ptr<cAcqPropPageStimAdv> m_pEditor;
};

TEST_F(StimEditorTest, AddChangeDeleteAndPickPulses)
{
    AddPulse(10.0f, 10.0f, 1.0f);
    AddPulse(60.0f, 5.0f, 2.0f);
    ASSERT_EQ(Pulses(0).size(), 2u);
    EXPECT_EQ(m_pEditor->m_pPulseCount->text(), QStringLiteral("2"));
    EXPECT_EQ(m_pEditor->m_pPulse->GetIntValue(), 0);   // Add leaves the pulse number
    const COutputPulse& first = *Pulses(0)[0];
    EXPECT_EQ(first.m_fDelay, 10.0f);
    EXPECT_EQ(first.m_fPlateau, 10.0f);
    EXPECT_EQ(first.m_fAmplitude, 1.0f);
    EXPECT_EQ(first.m_nCycleCount, 5);
    const auto& y = m_pEditor->Strip()->Preview().Columns();
    EXPECT_EQ(y[39], 115);
    EXPECT_EQ(y[40], 105);
    EXPECT_EQ(y[79], 105);
    EXPECT_EQ(y[240], 95);

    // A click on pulse 2's outline picks it and shows its values; changing one resets the counter.
    PressStrip(m_pEditor->Strip(), 250, 105);
    EXPECT_EQ(m_pEditor->m_pPulse->GetIntValue(), 2);
    EXPECT_FLOAT_EQ(m_pEditor->m_pDelay->GetFloatValue(), 60.0f);
    m_Doc.m_nSequenceIndex = 4;
    m_pEditor->m_pAmplitude->SetFloatValue(3.0f, true);
    EXPECT_EQ(Pulses(0)[1]->m_fAmplitude, 3.0f);
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 0);
    EXPECT_EQ(y[240], 85);
    // A click on nothing: pulse 0, the edits 0.
    PressStrip(m_pEditor->Strip(), 150, 110);
    EXPECT_EQ(m_pEditor->m_pPulse->GetIntValue(), 0);
    EXPECT_FLOAT_EQ(m_pEditor->m_pDelay->GetFloatValue(), 0.0f);

    // Delete with pulse 0 refuses; pulse 1 goes and pulse 2 moves up.
    m_pEditor->OnDel();
    EXPECT_EQ(m_Host.LastMessage(), "Please select a pulse (id > 0) to delete.");
    m_pEditor->m_pPulse->SetIntValue(1, true);
    m_pEditor->OnDel();
    ASSERT_EQ(Pulses(0).size(), 1u);
    EXPECT_EQ(Pulses(0)[0]->m_fDelay, 60.0f);
    EXPECT_EQ(m_pEditor->m_pPulseCount->text(), QStringLiteral("1"));
    EXPECT_EQ(y[50], 115);

    // Del all also clears the DC level; a later Del finds no pulse.
    m_pEditor->m_pDC->SetFloatValue(1.5f, true);
    EXPECT_EQ(m_Doc.m_fDCLevel[0], 1.5f);
    m_pEditor->OnDelAll();
    EXPECT_TRUE(Pulses(0).empty());
    EXPECT_EQ(m_Doc.m_fDCLevel[0], 0.0f);
    m_pEditor->OnDel();
    EXPECT_EQ(m_Host.LastMessage(), "There are no pulses on this channel to delete.");
}

// Channel 2 holds 3 pulses, channel 1 one: switching shows each channel's count at once.
TEST_F(StimEditorTest, ChannelSwitchShowsItsPulses)
{
    AddPulse(10.0f, 10.0f, 1.0f);
    m_pEditor->m_pChannel->SetIntValue(2, true);
    for (int i = 0; i < 3; ++i) AddPulse(10.0f + 20.0f * float(i), 5.0f, 1.0f);
    EXPECT_EQ(Pulses(1).size(), 3u);
    m_pEditor->m_pChannel->SetIntValue(1, true);
    EXPECT_EQ(m_pEditor->m_pPulseCount->text(), QStringLiteral("1"));
    EXPECT_EQ(m_pEditor->m_pPulse->GetIntMax(), 1);
    m_pEditor->m_pChannel->SetIntValue(2, true);
    m_pEditor->UpdateFromDoc();
    EXPECT_EQ(m_pEditor->m_pPulseCount->text(), QStringLiteral("3"));
    EXPECT_EQ(m_pEditor->m_pPulse->GetIntMax(), 3);
    EXPECT_EQ(m_pEditor->m_pChanCount->text(), QStringLiteral("2"));
}

TEST_F(StimEditorTest, SequencerSetsTheSelectedPulsesSteps)
{
    AddPulse(10.0f, 10.0f, 1.0f);
    m_pEditor->OnSequencer();
    EXPECT_EQ(m_Host.LastMessage(),
              "You must select the pulse for which you want to set the sequence.\nSet 'Edit pulse' to non-zero");
    m_pEditor->m_pPulse->SetIntValue(1, true);
    bool refused = false;
    CMessageCatcher catcher;   // the range message of a cycle count of 0
    WhenShown<CDTOutputPulseSequencer>([&](CDTOutputPulseSequencer* d) {
        // A pulse without steps: zeros, the new pulse's cycle of 5 and "Stick"; numbers from 1.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pulse Sequencer"));
        EXPECT_EQ(d->m_pChan->text(), QStringLiteral("1"));
        EXPECT_EQ(d->m_pPulse->text(), QStringLiteral("1"));
        EXPECT_EQ(d->m_pAmplitude->text().toDouble(), 0.0);
        EXPECT_EQ(d->m_pCount->text(), QStringLiteral("5"));
        EXPECT_TRUE(d->m_pEnd[0]->isChecked());
        d->m_pAmplitude->setText(QStringLiteral("0.5"));
        d->m_pCount->setText(QStringLiteral("0"));
        d->m_pEnd[1]->setChecked(true);
        d->accept();
        refused = d->isVisible();
        d->m_pCount->setText(QStringLiteral("1"));
        d->accept();
    });
    m_pEditor->OnSequencer();
    EXPECT_TRUE(refused);
    EXPECT_EQ(catcher.texts.size(), 1);
    const COutputPulse& p = *Pulses(0)[0];
    EXPECT_EQ(p.GetAmplitudeStep(), 0.5f);
    EXPECT_EQ(p.m_nCycleCount, 1);
    EXPECT_EQ(p.m_nEndMode, 1);
    EXPECT_TRUE(p.IsSequenced());
}

// "Clear all" answered No changes nothing; Yes followed by Cancel still clears every pulse's steps
// and the counter.
TEST_F(StimEditorTest, ClearAllTakesEffectEvenOnCancel)
{
    AddPulse(10.0f, 10.0f, 1.0f);
    m_pEditor->m_pChannel->SetIntValue(2, true);
    AddPulse(20.0f, 10.0f, 1.0f);
    Pulses(0)[0]->SetDelayStep(1.0f);
    Pulses(1)[0]->SetAmplitudeStep(0.5f);
    m_pEditor->m_pPulse->SetIntValue(1, true);
    m_Doc.m_nSequenceIndex = 3;
    for (const int answer : {IDNO, IDYES}) {
        m_Host.answers.push_back(answer);
        WhenShown<CDTOutputPulseSequencer>([](CDTOutputPulseSequencer* d) {
            EXPECT_EQ(d->m_pAmplitude->text().toDouble(), 0.5);
            d->findChild<QPushButton*>(QStringLiteral("ClearAll"))->click();
            d->reject();
        });
        m_pEditor->OnSequencer();
        EXPECT_EQ(m_Host.LastMessage(),
                  "Are you sure you want to clear all sequences for all pulses for all channels?");
        if (answer == IDNO) {
            EXPECT_TRUE(Pulses(0)[0]->IsSequenced());
            EXPECT_EQ(m_Doc.m_nSequenceIndex, 3);
        }
    }
    EXPECT_FALSE(Pulses(0)[0]->IsSequenced());
    EXPECT_FALSE(Pulses(1)[0]->IsSequenced());
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 0);
}

// Pause ticked at repetition 4 leaves 3, cleared again 4; at 0 nothing moves. Reset goes to 0 and
// the edits show the base pulse.
TEST_F(StimEditorTest, PauseAndResetMoveTheCounter)
{
    AddPulse(10.0f, 10.0f, 1.0f);
    Pulses(0)[0]->SetAmplitudeStep(1.0f);
    m_pEditor->m_pPulse->SetIntValue(1, true);
    m_Doc.m_nSequenceIndex = 4;
    m_pEditor->m_pPause->setChecked(false);
    m_pEditor->m_pPause->click();
    EXPECT_EQ(m_Doc.m_bSequencePaused, 1);
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 3);
    m_pEditor->m_pPause->click();
    EXPECT_EQ(m_Doc.m_bSequencePaused, 0);
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 4);
    EXPECT_FLOAT_EQ(m_pEditor->m_pAmplitude->GetFloatValue(), 5.0f);   // 1 V + 4 steps of 1 V
    m_pEditor->OnReset();
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 0);
    EXPECT_FLOAT_EQ(m_pEditor->m_pAmplitude->GetFloatValue(), 1.0f);
    m_pEditor->m_pPause->click();
    EXPECT_EQ(m_Doc.m_nSequenceIndex, 0);
}

}   // namespace
