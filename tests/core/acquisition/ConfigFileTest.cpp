// The ADC-DAC configuration file: its bytes, a round trip of every setting of the general board
// recording, the refractory, sound-card and Arduino sections, an older file, and the files refused (wrong magic,
// version or kind, a damaged or truncated file, an output count beyond the two outputs) with the
// set-up left as it was; what a configuration steers (auto-save name, output range) is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "AcqTestUtil.h"
#include "app/FileUtils.h"
#include "platform/Archive.h"
#include "platform/UiRequests.h"
#include "support/ScriptedHost.h"

namespace {

std::vector<std::uint8_t> CfgBytes(const std::string& path)
{
    const std::string s = TempDir::ReadAll(path);
    return {s.begin(), s.end()};
}

void CfgWriteBytes(const std::string& path, const std::vector<std::uint8_t>& b)
{
    TempDir::WriteAll(path, std::string(b.begin(), b.end()));
}

// A general board set-up with every setting away from its default, two outputs with pulses.
void FillDTSetup(CAcqDoc& doc)
{
    doc.m_eInterface = eIfDTGeneral;
    doc.m_strDeviceName = "DT9834";
    doc.m_nBoardADCChans = 16;
    doc.m_nBoardDACChans = 2;
    for (int t = 0; t < 16; ++t) {
        doc.SetTraceMax(t, 100.0 + t);
        doc.SetTraceMin(t, -(100.0 + t));
    }
    for (std::size_t i = 0; i < 16; ++i) {
        doc.m_bChanOn[i] = i < 3 ? 1 : 0;
        doc.m_dBoardChanGain[i] = i % 2 ? 2.0 : 1.0;
        doc.m_dChanMax[i] = 50.0 + double(i);
        doc.m_dChanMin[i] = -(50.0 + double(i));
        doc.m_strChanName[i] = "Ch" + std::to_string(i + 1);
        doc.m_ChanColour[i] = COLORREF(0x00112233u + i);
        doc.m_strChanLabel[i] = "L" + std::to_string(i);
    }
    doc.SetNumTraces(3);
    doc.ChannelsToTraces();
    doc.SetSampleInterval(0.05);
    doc.m_nAdcInputMode = 1;
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(2000.0);
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 12.5;
    doc.m_nSaveMode = 1;
    doc.m_bAutoLoad = 1;
    doc.m_bUsePresetName = 0;
    doc.m_bShowLatestEpisode = 0;
    doc.m_nTrigMode = 2;
    doc.m_nEpisodeInterval = 30;
    doc.m_nEpisodeCount = 7;
    doc.m_bDigOutTrigger = 0;
    doc.m_bAutoRearm = 1;
    doc.m_bSequencePaused = 0;
    doc.m_nTimeUnits = 1;
    doc.m_dPreviewDuration = 250.0;
    doc.m_dOutputClockKHz = 20.0;
    doc.m_nDACsInUse = 2;
    doc.m_bOutputVisibleOnly = 1;
    doc.m_nOutputType = 1;
    doc.m_fDCLevel = {0.5f, -0.25f};
    for (int k = 0; k < 2; ++k) doc.DeleteOutputPulses(k);
    doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(10.0f, 1.0f, 2.0f, 5.0f, 2.0f));
    doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(30.0f, 0.0f, 0.0f, 5.0f, -3.0f));
    doc.m_arOutputPulses[0][1]->SetAmplitudeStep(0.5f);
    doc.m_arOutputPulses[1].push_back(std::make_unique<COutputPulse>(4.0f, 0.0f, 0.0f, 1.0f, 9.5f));
}

// The settings of a general board set-up, for comparing two documents.
std::string DescribeDTSetup(const CAcqDoc& d)
{
    std::string s = StrFormat(
        "%s|%g|%g|%d|%g|%d|%d|%d|%d|%s|%g|%d|%d|%d|%d|%d|%d|%d|%d|%g|%g|%d|%d|%d|%g|%g|%d", d.m_strDeviceName.c_str(),
        d.GetDisplayStartTime(), d.GetDisplayEndTime(), d.m_nSweepMode, d.m_dRecordSecs, d.m_nSaveMode, d.m_bAutoLoad,
        d.m_bUsePresetName, d.m_bShowLatestEpisode, d.m_strAutoSaveBase.c_str(), d.GetSampleInterval(),
        d.m_nAdcInputMode, d.m_nTrigMode, d.m_nEpisodeInterval, d.m_nEpisodeCount, d.m_bDigOutTrigger, d.m_bAutoRearm,
        d.m_bSequencePaused, d.m_nTimeUnits, d.m_dPreviewDuration, d.m_dOutputClockKHz, d.m_nDACsInUse,
        d.m_bOutputVisibleOnly, d.m_nOutputType, double(d.m_fDCLevel[0]), double(d.m_fDCLevel[1]), d.GetNumTraces());
    for (int t = 0; t < 16; ++t) s += StrFormat("|%g,%g", d.GetTraceMax(t), d.GetTraceMin(t));
    for (std::size_t i = 0; i < 16; ++i)
        s += StrFormat("|%d,%g,%g,%g,%s,%x,%s", d.m_bChanOn[i], d.m_dBoardChanGain[i], d.m_dChanMax[i], d.m_dChanMin[i],
                       d.m_strChanName[i].c_str(), unsigned(d.m_ChanColour[i]), d.m_strChanLabel[i].c_str());
    for (int t = 0; t < d.GetNumTraces(); ++t) s += "|" + d.GetTraceName(t);
    for (const auto& list : d.m_arOutputPulses) {
        s += "|pulses";
        for (const auto& p : list)
            s += StrFormat(",%g/%g/%g/%g/%g/%g", double(p->m_fDelay), double(p->m_fRampOn), double(p->m_fRampOff),
                           double(p->m_fPlateau), double(p->m_fAmplitude), double(p->GetAmplitudeStep()));
    }
    return s;
}

// The document that loads: the same board, defaults elsewhere.
void SameBoard(CAcqDoc& doc)
{
    doc.m_eInterface = eIfDTGeneral;
    doc.m_strDeviceName = "DT9834";
    doc.m_nBoardDACChans = 2;
}

}   // namespace

class AcqConfigFileTest : public ::testing::Test {
protected:
    AcqConfigFileTest() : m_Tmp(m_Dir) {}
    std::string Write(CAcqDoc& doc, const char* name, const std::string& notes = {})
    {
        const std::string path = m_Dir.File(name);
        EXPECT_TRUE(doc.WriteAcqConfig(path, notes));
        return path;
    }
    CScriptedHost m_Host;
    TempDir m_Dir;
    CTmpDirScope m_Tmp;
    CUiRequestScope m_Answers;
};

// The bytes (python struct.pack of the layout: UTF-16 strings with FF FE FF and a one-byte length)
// begin with the magic, version 2 and kind 1; the whole file is 1,631 bytes; every setting comes back.
TEST_F(AcqConfigFileTest, GeneralBoardSetUpBytesAndRoundTrip)
{
    CAcqDoc a;
    FillDTSetup(a);
    const std::string path = Write(a, "rig.skmr-cfg", "slice 3");
    const auto b = CfgBytes(path);
    const std::vector<std::uint8_t> head = {0xFF, 0xFE, 0xFF, 0x23, 'S', 0, 'k', 0, 'e', 0, 'l', 0};
    ASSERT_EQ(b.size(), 1631u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    const std::vector<std::uint8_t> afterMagic = {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 7, 's', 0};
    EXPECT_TRUE(std::equal(afterMagic.begin(), afterMagic.end(), b.begin() + 4 + 70));

    std::vector<std::string> shownNotes;
    m_Answers.Handle<cAcqFileCommentRequest>([&](cAcqFileCommentRequest& c) {
        EXPECT_TRUE(c.m_bReadOnly);
        EXPECT_EQ(c.m_strTitle, "Protocol notes");
        shownNotes.push_back(c.m_strComment);
        return true;
    });
    CAcqDoc loaded;
    SameBoard(loaded);
    loaded.m_strPendingConfig = path;
    ASSERT_TRUE(loaded.LoadAcqConfig()) << m_Host.LastMessage();
    EXPECT_TRUE(m_Host.messages.empty()) << m_Host.LastMessage();
    EXPECT_EQ(shownNotes, std::vector<std::string>{"slice 3"});
    EXPECT_TRUE(loaded.m_strPendingConfig.empty());
    EXPECT_EQ(DescribeDTSetup(loaded), DescribeDTSetup(a));
}

// Saving asks for the file and the notes; Cancel writes nothing. Loading asks when nothing is pending.
TEST_F(AcqConfigFileTest, SaveAndLoadAskForTheFile)
{
    CAcqDoc a;
    FillDTSetup(a);
    m_Answers.Handle<cAcqFileCommentRequest>([](cAcqFileCommentRequest& c) {
        c.m_strComment = "cell 2";
        return true;
    });
    m_Host.fileChoices.push_back({""});
    EXPECT_FALSE(a.SaveAcqConfig());
    const std::string path = m_Dir.File("asked.skmr-cfg");
    m_Host.fileChoices.push_back({path});
    ASSERT_TRUE(a.SaveAcqConfig());
    ASSERT_EQ(m_Host.fileDialogs.size(), 2u);
    EXPECT_EQ(m_Host.fileDialogs[1].title, "Save ADC-DAC configuration file");
    EXPECT_EQ(m_Host.fileDialogs[1].filter, "config (*.skmr-cfg)|*.skmr-cfg||");

    CAcqDoc loaded;
    SameBoard(loaded);
    m_Host.fileChoices.push_back({""});
    EXPECT_FALSE(loaded.LoadAcqConfig());
    EXPECT_EQ(m_Host.fileDialogs.back().title, "Load ADC-DAC configuration file");
    m_Host.fileChoices.push_back({path});
    ASSERT_TRUE(loaded.LoadAcqConfig());
    EXPECT_EQ(loaded.m_dRecordSecs, 12.5);
}

// A board without outputs ends the section after its output count; loading it leaves the pulses.
TEST_F(AcqConfigFileTest, BoardWithoutOutputsLeavesTheStimulus)
{
    CAcqDoc a;
    FillDTSetup(a);
    a.m_nBoardDACChans = 0;
    const std::string path = Write(a, "noout.skmr-cfg");
    // 1,631 bytes less the notes (14) and the 200 bytes after the output count.
    EXPECT_EQ(CfgBytes(path).size(), 1417u);
    CAcqDoc loaded;
    SameBoard(loaded);
    loaded.m_arOutputPulses[1].push_back(std::make_unique<COutputPulse>(1.0f, 0.0f, 0.0f, 1.0f, 1.0f));
    loaded.m_strPendingConfig = path;
    ASSERT_TRUE(loaded.LoadAcqConfig());
    EXPECT_EQ(loaded.m_arOutputPulses[1].size(), 1u);
    EXPECT_EQ(loaded.m_nTrigMode, 2);
}

// A file of version 1 (no display ranges; a sound-card section) loads and keeps the ranges; the
// sound-card and Arduino sections round trip.
TEST_F(AcqConfigFileTest, VersionOneFileAndTheSoundAndArduinoSections)
{
    const std::string v1 = m_Dir.File("v1.skmr-cfg");
    {
        CFile f(v1, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        ar << std::string(CAcqDoc::kCfgMagic) << std::int32_t(1) << std::int32_t(eIfMicrophone) << std::string();
        ar << std::int32_t(1) << 4000.0 << 30.0 << std::int32_t(0) << std::int32_t(0) << (1000.0 / 22050.0)
           << std::int32_t(1) << std::int32_t(8);
        ar.Close();
    }
    CAcqDoc mic;
    mic.m_eInterface = eIfMicrophone;
    mic.SetTraceMax(0, 7.0);
    mic.m_strPendingConfig = v1;
    ASSERT_TRUE(mic.LoadAcqConfig()) << m_Host.LastMessage();
    EXPECT_EQ(mic.GetTraceMax(0), 7.0);
    EXPECT_EQ(mic.GetDisplayEndTime(), 4000.0);
    EXPECT_EQ(mic.m_dRecordSecs, 30.0);
    EXPECT_EQ(mic.m_nSweepMode, 0);
    EXPECT_EQ(mic.m_bChanOn[1], 1);
    EXPECT_EQ(mic.m_nADCBits, 8);
    EXPECT_EQ(mic.m_nBytesPerSample, 1);
    // Written again it is version 2 and reads back the same.
    const std::string mic2 = Write(mic, "mic.skmr-cfg");
    CAcqDoc mic3;
    mic3.m_eInterface = eIfMicrophone;
    mic3.m_strPendingConfig = mic2;
    ASSERT_TRUE(mic3.LoadAcqConfig());
    EXPECT_EQ(mic3.GetTraceMax(0), 7.0);
    EXPECT_EQ(mic3.m_nBytesPerSample, 1);
    EXPECT_DOUBLE_EQ(mic3.GetSampleInterval(), 1000.0 / 22050.0);

    CAcqDoc ard;
    ard.m_eInterface = eIfArduino;
    ard.m_nBoardADCChans = 6;
    ard.SetArduinoRateIndex(5);
    for (std::size_t k = 0; k < 16; ++k) ard.m_bChanOn[k] = k < 4 ? 1 : 0;
    ard.m_dRecordSecs = 8.0;
    const std::string ardPath = Write(ard, "ard.skmr-cfg");
    CAcqDoc ard2;
    ard2.m_eInterface = eIfArduino;
    ard2.m_nBoardADCChans = 6;
    for (std::size_t k = 0; k < 16; ++k) ard2.m_bChanOn[k] = 1;
    ard2.m_strPendingConfig = ardPath;
    ASSERT_TRUE(ard2.LoadAcqConfig());
    EXPECT_EQ(ard2.GetArduinoRateIndex(), 5);
    EXPECT_EQ(ard2.m_dRecordSecs, 8.0);
    // Slots 1-4 on, 5-6 (the board's) off, the rest as they were.
    EXPECT_EQ((std::vector<int>(ard2.m_bChanOn.begin(), ard2.m_bChanOn.begin() + 8)),
              (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 1}));
}

// Refused with the reason, the set-up untouched: another program's file, a newer version, another
// interface kind (the Arduino's name is empty), a file cut short anywhere, an output count of 3.
TEST_F(AcqConfigFileTest, RefusedFilesLeaveTheSetUp)
{
    CAcqDoc a;
    FillDTSetup(a);
    const std::string good = Write(a, "good.skmr-cfg");
    const auto bytes = CfgBytes(good);

    CAcqDoc target;
    SameBoard(target);
    target.m_dRecordSecs = 3.0;
    target.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(1.0f, 0.0f, 0.0f, 1.0f, 1.0f));
    const std::string before = DescribeDTSetup(target);
    auto load = [&](const std::vector<std::uint8_t>& b) {
        const std::string path = m_Dir.File("bad.skmr-cfg");
        CfgWriteBytes(path, b);
        target.m_strPendingConfig = path;
        m_Host.messages.clear();
        const bool ok = target.LoadAcqConfig();
        return ok ? std::string("loaded") : m_Host.LastMessage();
    };

    auto other = bytes;
    other[4] = 'Z';
    EXPECT_EQ(load(other), "You are not loading a Skelmora ADC-DAC Configuration file. Aborting.");
    auto newer = bytes;
    newer[74] = 3;
    EXPECT_EQ(load(newer), "Unrecognized configuration file version 3.\nShould be between 1 and 2.");
    EXPECT_EQ(DescribeDTSetup(target), before);

    CAcqDoc mic;
    mic.m_eInterface = eIfMicrophone;
    const std::string micPath = Write(mic, "mic.skmr-cfg");
    CAcqDoc ard;
    ard.m_eInterface = eIfArduino;
    ard.m_strPendingConfig = micPath;
    EXPECT_FALSE(ard.LoadAcqConfig());
    EXPECT_EQ(m_Host.LastMessage(),
              "You are trying to load a Microphone: General Purpose configuration file into a  interface. Aborting.");

    // Cut after the trace ranges, inside the channels, inside a pulse record, before the DC levels.
    for (const std::size_t keep : {std::size_t(400), std::size_t(900), std::size_t(1560), std::size_t(1610)}) {
        const std::string msg = load({bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)});
        EXPECT_EQ(
            msg.rfind("The configuration file " + m_Dir.File("bad.skmr-cfg") + " is damaged and was not loaded:", 0),
            0u)
            << keep << ": " << msg;
        EXPECT_EQ(DescribeDTSetup(target), before) << keep;
    }

    // The outputs in use: after the page name "CAcqPropPageStim", the board's outputs, paused, units,
    // preview and clock.
    const std::string stimName = "CAcqPropPageStim";
    std::vector<std::uint8_t> marker = {0xFF, 0xFE, 0xFF, std::uint8_t(stimName.size())};
    for (const char c : stimName) marker.insert(marker.end(), {std::uint8_t(c), 0});
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t nPos = std::size_t(at - bytes.begin()) + marker.size() + 4 + 4 + 4 + 8 + 8;
    ASSERT_EQ(bytes[nPos], 2);
    auto three = bytes;
    three[nPos] = 3;
    EXPECT_NE(load(three).find("The number of outputs in use 3 is outside 0 to 2."), std::string::npos);
    EXPECT_EQ(DescribeDTSetup(target), before);
}

// Amplitudes and DC levels beyond the output range of the board loading the file are brought into
// it and listed; a pulse inside the range is kept.
TEST_F(AcqConfigFileTest, LoadedAmplitudesAreCheckedAgainstTheOutputRange)
{
    CAcqDoc a;
    FillDTSetup(a);
    const std::string path = Write(a, "amp.skmr-cfg");
    CAcqDoc small;
    SameBoard(small);
    small.SetDACConverter(5.0, -0.2, 16, 0, 2);
    small.m_strPendingConfig = path;
    ASSERT_TRUE(small.LoadAcqConfig());
    EXPECT_EQ(small.m_arOutputPulses[0][0]->m_fAmplitude, 2.0f);
    EXPECT_EQ(small.m_arOutputPulses[0][1]->m_fAmplitude, -0.2f);
    EXPECT_EQ(small.m_arOutputPulses[1][0]->m_fAmplitude, 5.0f);
    EXPECT_EQ(small.m_fDCLevel[1], -0.2f);
    EXPECT_EQ(m_Host.LastMessage(), "Values of the configuration lie outside the output range -0.2 to 5 V:\n"
                                    "Output 1 pulse 2 amplitude: -3 V set to -0.2 V\n"
                                    "Output 2 DC level: -0.25 V set to -0.2 V\n"
                                    "Output 2 pulse 1 amplitude: 9.5 V set to 5 V\n");
}

// The auto-save name a configuration brings is shown with the files it would overwrite; refusing it
// returns to manual saving. A missing folder moves the name to the Desktop.
TEST_F(AcqConfigFileTest, AutoSaveNameIsShownAndAskedFor)
{
    TempDir::WriteAll(m_Dir.File("rat0001.skmr-rec"), "x");
    CAcqDoc a;
    FillDTSetup(a);
    a.m_nSaveMode = 3;
    a.m_bUsePresetName = 1;
    a.m_strAutoSaveBase = m_Dir.File("rat0001.skmr-rec");
    const std::string path = Write(a, "auto.skmr-cfg");

    CAcqDoc keep;
    SameBoard(keep);
    keep.m_strPendingConfig = path;
    m_Host.answers.push_back(IDYES);
    ASSERT_TRUE(keep.LoadAcqConfig());
    EXPECT_EQ(m_Host.LastMessage(), "This configuration saves the next recordings as\n" +
                                        m_Dir.File("rat0001.skmr-rec") +
                                        "\n\nThese files exist and would be overwritten:\nrat0001.skmr-rec\r\n"
                                        "\nUse this file name?");
    EXPECT_EQ(keep.m_strAutoSaveBase, m_Dir.File("rat0001.skmr-rec"));
    EXPECT_EQ(keep.m_nSaveMode, 3);

    CAcqDoc refuse;
    SameBoard(refuse);
    refuse.m_strPendingConfig = path;
    m_Host.answers.push_back(IDNO);
    ASSERT_TRUE(refuse.LoadAcqConfig());
    EXPECT_TRUE(refuse.m_strAutoSaveBase.empty());
    EXPECT_EQ(refuse.m_nSaveMode, 0);
    EXPECT_EQ(refuse.m_bUsePresetName, 0);

    CAcqDoc moved;
    moved.m_strAutoSaveBase = m_Dir.File("gone/rat0001.skmr-rec");
    moved.CheckAutoSavePath();
    EXPECT_EQ(m_Host.LastMessage(),
              "The folder specified in the configuration Autosave path does not exist.\nDefaulting to the Desktop.");
    EXPECT_EQ(GetPathFileName(moved.m_strAutoSaveBase), "rat0001.skmr-rec");
    EXPECT_NE(moved.m_strAutoSaveBase.find(std::string(std::getenv("HOME"))), std::string::npos);
}

// The refractory section: every protocol setting away from its default comes back; a manual-search
// file lacks the monitor page's fields (its name, 23 characters: 4 + 46 bytes, and 4 x 4 bytes), so
// it is 66 bytes shorter; a section version above 1 is refused with its message; a board with fewer
// inputs is warned of and loads.
TEST_F(AcqConfigFileTest, RefractorySectionRoundTrip)
{
    const auto fill = [](CAcqDoc& d, AcqInterface kind) {
        d.m_eInterface = kind;
        d.m_strDeviceName = "DT9834";
        d.m_nBoardADCChans = 16;
        d.m_bChanOn = {};
        d.m_bChanOn[0] = d.m_bChanOn[1] = 1;
        d.SetSampleInterval(0.025);
        d.SetDisplayEndTime(30.0);
        d.m_fPrePulseDur = 0.25f;
        d.m_fTrialDur = 0.75f;
        d.m_fPrePulseDelay = 2.0f;
        d.m_fPrePulseAmp = 4.5f;
        d.m_fTrialAmpInit = 0.5f;
        d.m_fTrialAmpMax = 8.0f;
        d.m_fTrialAmpStep = 0.25f;
        d.m_fTrialDelayMin = 2.5f;
        d.m_fTrialDelayInit = 12.0f;
        d.m_fTrialDelayStep = -0.5f;
        d.m_fTrialRate = 2.0f;
        d.m_nThresholdReps = 3;
        d.m_fSweepDur = 30.0f;
        d.m_bAutoIncrement = 1;
        d.m_nMonitorTrace = 1;
        d.m_fMonitorStart = 11.0f;
        d.m_fMonitorEnd = 14.5f;
        d.m_fDeltaThreshold = 6.0f;
    };
    const auto describe = [](const CAcqDoc& d) {
        return StrFormat("%g %g %g %g %g %g %g %g %g %g %g %d %g %d | %d %g %g %g | %d %d %g %g", d.m_fPrePulseDur,
                         d.m_fTrialDur, d.m_fPrePulseDelay, d.m_fPrePulseAmp, d.m_fTrialAmpInit, d.m_fTrialAmpMax,
                         d.m_fTrialAmpStep, d.m_fTrialDelayMin, d.m_fTrialDelayInit, d.m_fTrialDelayStep,
                         d.m_fTrialRate, d.m_nThresholdReps, d.m_fSweepDur, d.m_bAutoIncrement, d.m_nMonitorTrace,
                         d.m_fMonitorStart, d.m_fMonitorEnd, d.m_fDeltaThreshold, d.m_bChanOn[1], d.m_bChanOn[2],
                         d.GetSampleInterval(), d.GetDisplayEndTime());
    };
    CAcqDoc a;
    fill(a, eIfDTRefrAuto);
    const std::string autoPath = Write(a, "refr-auto.skmr-cfg");
    CAcqDoc manual;
    fill(manual, eIfDTRefrManual);
    const std::string manualPath = Write(manual, "refr-manual.skmr-cfg");
    EXPECT_EQ(CfgBytes(autoPath).size(), CfgBytes(manualPath).size() + 66);
    // The section opens after the header (74 + 4 + 4 + 4 + 256 bytes) with its version 1.
    EXPECT_EQ(CfgBytes(autoPath)[342], 1);

    CAcqDoc b;
    b.m_eInterface = eIfDTRefrAuto;
    b.m_strDeviceName = "DT9834";
    b.m_nBoardADCChans = 16;
    b.m_strPendingConfig = autoPath;
    ASSERT_TRUE(b.LoadAcqConfig()) << m_Host.LastMessage();
    EXPECT_TRUE(m_Host.messages.empty()) << m_Host.LastMessage();
    EXPECT_EQ(describe(b), describe(a));
    EXPECT_EQ(b.GetNumTraces(), 2);

    // Manual search: the monitor settings stay as they were; into an auto window it is refused.
    CAcqDoc c;
    c.m_eInterface = eIfDTRefrManual;
    c.m_strDeviceName = "DT9834";
    c.m_nBoardADCChans = 8;
    c.m_strPendingConfig = manualPath;
    ASSERT_TRUE(c.LoadAcqConfig());
    EXPECT_EQ(m_Host.LastMessage(), "Config file was saved from board with 16 ADC channels.\nThis board only has 8.");
    EXPECT_EQ(c.m_fTrialAmpStep, 0.25f);
    EXPECT_EQ(c.m_fMonitorStart, 15.0f);
    EXPECT_EQ(c.m_fDeltaThreshold, 4.0f);
    b.m_strPendingConfig = manualPath;
    EXPECT_FALSE(b.LoadAcqConfig());

    auto newer = CfgBytes(autoPath);
    newer[342] = 2;
    const std::string newerPath = m_Dir.File("refr-v2.skmr-cfg");
    CfgWriteBytes(newerPath, newer);
    b.m_strPendingConfig = newerPath;
    EXPECT_FALSE(b.LoadAcqConfig());
    EXPECT_EQ(m_Host.LastMessage(),
              "Unrecognized configuration file for DT Refractory protocol: version 2.\nShould be between 1 and 1.");
}

// A waveform source comes back with the output type; a source file that is not open is opened only
// when the user agrees (refused: forgotten), and one no longer on the disk is forgotten unasked.
TEST_F(AcqConfigFileTest, WaveformSourceComesBackOnlyWhenAgreed)
{
    const std::string source = m_Dir.File("stim.wav");
    TempDir::WriteAll(source, "RIFF");
    CAcqDoc a;
    FillDTSetup(a);
    a.m_nOutputType = 2;
    a.m_strOutputFile = source;
    a.m_bOutputVisibleOnly = 1;
    const std::string path = Write(a, "wave.skmr-cfg");

    CAcqDoc refuse;
    SameBoard(refuse);
    refuse.m_strPendingConfig = path;
    m_Host.answers.push_back(IDNO);
    ASSERT_TRUE(refuse.LoadAcqConfig());
    EXPECT_EQ(m_Host.LastMessage(), "This configuration plays the waveform of\n" + source + "\nOpen that file?");
    EXPECT_TRUE(refuse.m_strOutputFile.empty());
    EXPECT_EQ(refuse.m_nOutputType, 2);
    EXPECT_EQ(refuse.m_bOutputVisibleOnly, 1);

    ASSERT_EQ(std::remove(source.c_str()), 0);
    const std::size_t shown = m_Host.messages.size();
    CAcqDoc gone;
    SameBoard(gone);
    gone.m_strPendingConfig = path;
    ASSERT_TRUE(gone.LoadAcqConfig());
    EXPECT_EQ(m_Host.messages.size(), shown) << m_Host.LastMessage();
    EXPECT_TRUE(gone.m_strOutputFile.empty());
    EXPECT_EQ(gone.m_nOutputType, 2);
}
