// The recording document's set-up: a new document, the channel slots and their traces, the interface
// names, the converters between codes and volts, and the Arduino's sample intervals.
#include <gtest/gtest.h>

#include "AcqTestUtil.h"
#include "app/Globals.h"
#include "support/ScriptedHost.h"

TEST(AcqDoc, NewDocumentAndChannelSlots)
{
    // Declared before the document, so it is destroyed after it.
    CScriptedHost host;
    CAcqDoc doc;
    EXPECT_EQ(doc.GetNumChanOn(), 1);
    EXPECT_EQ(doc.GetNumTraces(), 16);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 0.05);
    EXPECT_EQ(doc.m_nSweepMode, 2);
    EXPECT_DOUBLE_EQ(doc.m_dRecordSecs, 60.0);
    EXPECT_FALSE(doc.HasTempFile());   // made when the first recording starts
    EXPECT_EQ(ExpandContractFocus, 1);

    doc.m_bChanOn = {};
    for (int k : {0, 3, 7}) doc.m_bChanOn[std::size_t(k)] = 1;
    // Traces number the channels that are on, without gaps: trace 1 is channel 3, and an index
    // past the last one gives -1.
    const int slots[] = {0, 3, 7, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.GetChanOfTrace(i), slots[i]) << i;
    doc.SetNumTraces(3);
    // Trace 1 stands for channel 3, so its label must arrive in slot 3 and not in slot 1; below,
    // the name of channel 7 travels the other way to trace 2.
    doc.SetTraceInfo(1, "Vm");
    doc.TracesToChannels();
    EXPECT_EQ(doc.m_strChanLabel[3], "Vm");
    doc.m_strChanName[7] = "ECG";
    doc.ChannelsToTraces();
    EXPECT_EQ(doc.GetTraceName(2), "ECG");

    EXPECT_EQ(CAcqDoc::GetInterfaceName(1), "DataTranslation: General Purpose");
    EXPECT_EQ(CAcqDoc::GetInterfaceName(3), "DataTranslation: Refractory protocol: Auto search");
    EXPECT_EQ(CAcqDoc::GetInterfaceName(4), "");
}

// 12-bit converters over -10..+10 V (values worked by hand: 20 V / 4,096 codes = 4.8828125 mV).
TEST(AcqDoc, ConvertersBetweenCodesAndVolts)
{
    CAcqDoc doc;
    struct Case {
        int encoding;
        std::int64_t code;
        float volts;
    } in[] = {
        {1, 0, 0.0f},        {1, 2047, 9.99511719f},      {1, 2048, -10.0f},
        {1, 0xF800, -10.0f}, {1, 0xFFFF, -0.0048828125f}, {0, 0, -10.0f},
        {0, 2048, 0.0f},     {0, 4095, 9.99511719f},
    };
    // Encoding 1 is two's complement: 2048 has the 12-bit sign set and means -2048, or -10 V, just
    // like its 16-bit sign extension 0xF800. Encoding 0 counts up from the minimum, so 2048 is 0
    // V.
    for (const Case& c : in) {
        doc.SetADCConverter(10.0, -10.0, 12, c.encoding, 16, 0);
        EXPECT_FLOAT_EQ(doc.ADCCodeToVolts(c.code), c.volts) << c.encoding << " " << c.code;
    }
    // The channel gain divides the converter's volts: 9.9951 V / 100 = 0.09995 V.
    doc.m_dChanGain[2] = 100.0;
    EXPECT_FLOAT_EQ(doc.CodeToChanVolts(4095, 2), 0.0999511719f);

    struct Out {
        int encoding;
        float volts;
        int code;
    } out[] = {{0, 10.0f, 4095}, {0, 0.0f, 2048}, {0, -12.0f, 0}, {1, 10.0f, 2047}, {1, 0.0f, 0}, {1, -10.0f, -2048}};
    // Volts beyond the codes are clamped: +10 V would be code 4096 (or 2048 in two's complement)
    // and becomes 4095 (or 2047), and -12 V becomes 0.
    for (const Out& c : out) {
        doc.SetDACConverter(10.0, -10.0, 12, c.encoding, 2);
        EXPECT_EQ(doc.VoltsToDACCode(c.volts), c.code) << c.encoding << " " << c.volts;
    }

    doc.m_nBoardADCChans = 8;
    doc.m_bChanOn = {};
    // The gains of the channels that are on, 1 and 5, move down to slots 0 and 1. The expected
    // result 8 equals the board's channel count, not the number of channels on.
    doc.m_bChanOn[1] = doc.m_bChanOn[5] = 1;
    doc.m_dBoardChanGain[1] = 2.0;
    doc.m_dBoardChanGain[5] = 50.0;
    EXPECT_EQ(doc.CompactChannelGains(), 8);
    EXPECT_DOUBLE_EQ(doc.m_dChanGain[0], 2.0);
    EXPECT_DOUBLE_EQ(doc.m_dChanGain[1], 50.0);

    // Checks both directions: an interval of 0.2 ms selects index 11, and index 9 sets 1 ms and
    // reads back as 9.
    doc.SetSampleInterval(0.2);
    EXPECT_EQ(doc.GetArduinoRateIndex(), 11);
    doc.SetArduinoRateIndex(9);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 1.0);
    EXPECT_EQ(doc.GetArduinoRateIndex(), 9);
}
