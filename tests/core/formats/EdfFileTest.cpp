// EDF header layout: fields, kinds, the common rate and record addressing; every impossible header is
// refused before anything is sized from it; numbers and annotation lists read the tolerant way.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EdfTestFiles.h"
#include "formats/EdfFile.h"
#include "formats/ForeignText.h"

namespace {

CEdfFile::ReadFn Reader(const std::string& bytes)
{
    return [&bytes](std::uint64_t pos, void* dest, std::size_t n) {
        const std::size_t have = pos < bytes.size() ? std::min<std::size_t>(n, bytes.size() - std::size_t(pos)) : 0;
        std::memcpy(dest, bytes.data() + pos, have);
        return have;
    };
}

CEdfFile Parse(const std::string& bytes)
{
    CEdfFile f;
    f.ReadHeader(Reader(bytes), bytes.size());
    return f;
}

edftest::Signal Data(const std::string& label, int perRecord)
{
    edftest::Signal s;
    s.label = label;
    s.perRecord = perRecord;
    return s;
}

TEST(EdfFileTest, HeaderFieldsKindsAndLayout)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 4;
    spec.duration = "0.5";
    spec.signals = {Data("Fp1", 256), edftest::TimeKeeping(30), Data("Resp", 100)};
    spec.signals[2].physMin = "-5";
    spec.signals[2].physMax = "5";
    spec.signals[2].digMin = "-2500";
    spec.signals[2].digMax = "2500";
    const CEdfFile f = Parse(edftest::Build(spec));

    EXPECT_EQ(f.GetKind(), CEdfFile::kEdfPlusContinuous);
    EXPECT_EQ(f.m_Patient.substr(0, 7), "X F 01-");
    EXPECT_EQ(f.m_StartTime, "12.30.00");
    EXPECT_EQ(f.m_NumSignalsText, "3   ");
    EXPECT_EQ(f.GetNumSignals(), 3);
    EXPECT_EQ(f.GetDataSignals(), (std::vector<int>{0, 2}));
    EXPECT_EQ(f.GetAnnotationSignals(), (std::vector<int>{1}));
    EXPECT_EQ(f.GetNumRecords(), 4);
    EXPECT_DOUBLE_EQ(f.GetRecordDuration(), 0.5);
    // 256 and 100 per record: L = 6,400, 0.5 s / 6,400 per sample.
    EXPECT_EQ(f.GetCommonSamplesPerRecord(), 6400);
    EXPECT_DOUBLE_EQ(f.GetSampleInterval(), 500.0 / 6400.0);
    EXPECT_EQ(f.GetSamplesPerTrace(), 4 * 6400);
    EXPECT_EQ(f.GetSignal(0).m_StretchFactor, 25);
    EXPECT_EQ(f.GetSignal(2).m_StretchFactor, 64);
    EXPECT_DOUBLE_EQ(f.GetSignal(2).m_SampleInterval, 5.0);
    EXPECT_EQ(f.GetSignal(2).m_SamplesInFile, 400);
    // The annotation signal counts in the record size and the offsets.
    EXPECT_EQ(f.GetSamplesPerRecord(), 256 + 30 + 100);
    EXPECT_EQ(f.GetSignal(2).m_RecordOffset, 286);
    EXPECT_EQ(f.GetDataOffset(), 256u + 3 * 256u);
    EXPECT_EQ(f.SampleBytePos(2, 150), f.GetDataOffset() + 2 * (1 * 386 + 286 + 50));
    EXPECT_DOUBLE_EQ(f.GetSignal(2).m_Gain, 10.0 / 5000.0);
    // (d - dmin) x gain + pmin: digital -2500 is -5, 2500 is 5, 0 is 0.
    EXPECT_FLOAT_EQ(f.GetSignal(2).DigToPhys(std::int16_t(2500)), 5.0f);
    EXPECT_FLOAT_EQ(f.GetSignal(2).DigToPhys(std::int16_t(-2500)), -5.0f);
    EXPECT_FLOAT_EQ(f.GetSignal(2).DigToPhys(1250.0f), 2.5f);
}

TEST(EdfFileTest, KindFromTheUpperCasedReservedField)
{
    const struct {
        const char* reserved;
        int kind;
    } cases[] = {{"", CEdfFile::kPlainEdf}, {"EDF+C", CEdfFile::kEdfPlusContinuous},
                 {"edf+d", CEdfFile::kEdfPlusDiscontinuous}, {"x EDF+D EDF+C", CEdfFile::kEdfPlusContinuous}};
    for (const auto& c : cases) {
        edftest::Spec spec;
        spec.reserved = c.reserved;
        EXPECT_EQ(Parse(edftest::Build(spec)).GetKind(), c.kind) << c.reserved;
    }
}

TEST(EdfFileTest, ImpossibleHeadersAreRefusedWithAClearText)
{
    struct cCase {
        const char* name;
        std::function<std::string()> make;
        CEdfException::Cause cause;
        const char* text;   // part of the message
    };
    const auto with = [](const std::function<void(edftest::Spec&)>& change) {
        return [change] {
            edftest::Spec spec;
            change(spec);
            return edftest::Build(spec);
        };
    };
    const cCase cases[] = {
        {"short", [] { return std::string(100, '0'); }, CEdfException::sizeMismatch, "100 bytes found, at least 256"},
        {"version 1", with([](edftest::Spec& s) { s.version = "1"; }), CEdfException::badVersion,
         "Unrecognized EDF format version string: 1       ."},
        {"version 0 then text", with([](edftest::Spec& s) { s.version = "0x"; }), CEdfException::badVersion,
         "version string: 0x      ."},
        {"no signals", with([](edftest::Spec& s) { s.signalCountText = "0"; }), CEdfException::badHeader,
         "gives 0 signals"},
        {"signal headers beyond the file", with([](edftest::Spec& s) { s.signalCountText = "9999"; }),
         CEdfException::sizeMismatch, "expected"},
        {"annotations only",
         with([](edftest::Spec& s) { s.signals = {edftest::TimeKeeping()}; }), CEdfException::noDataSignals,
         "annotations only"},
        {"no records", with([](edftest::Spec& s) { s.records = 0; }), CEdfException::badHeader, "gives 0 data records"},
        {"recording not closed", with([](edftest::Spec& s) { s.recordsText = "-1"; s.records = 2; }),
         CEdfException::badHeader, "gives -1 data records"},
        {"zero duration", with([](edftest::Spec& s) { s.duration = "0"; }), CEdfException::badHeader,
         "duration of \"0\" seconds"},
        {"duration making an infinite interval", with([](edftest::Spec& s) { s.duration = "1e308"; }),
         CEdfException::badHeader,
         "duration of \"1e308\" seconds, which makes a sample interval of inf ms; the interval must be a finite "
         "number more than 0."},
        {"no samples", with([](edftest::Spec& s) { s.signals[0].perRecordText = "0"; }), CEdfException::badHeader,
         "gives 0 samples per data record"},
        {"physical range not a number", with([](edftest::Spec& s) { s.signals[0].physMax = "nan"; }),
         CEdfException::badHeader, "(\"-100\" to \"nan\") that is not a finite number"},
        {"flat digital range", with([](edftest::Spec& s) { s.signals[0].digMin = s.signals[0].digMax = "7"; }),
         CEdfException::badHeader, "same digital minimum and maximum (7)"},
        {"rates without a common one", with([](edftest::Spec& s) {
             s.signals = {Data("a", 99999989), Data("b", 99999971), Data("c", 99999959)};
             s.signals[0].perRecordText = "99999989";   // primes; the samples themselves are not written
             s.signals[1].perRecordText = "99999971";
             s.signals[2].perRecordText = "99999959";
             s.signals[0].perRecord = s.signals[1].perRecord = s.signals[2].perRecord = 0;
             s.records = 1;
         }),
         CEdfException::badHeader, "no common rate"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make();
        CEdfFile f;
        try {
            f.ReadHeader(Reader(bytes), bytes.size());
            ADD_FAILURE() << "accepted";
        } catch (const CEdfException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST(EdfFileTest, FileSizeMustMatchTheHeaderBothWays)
{
    const std::string good = edftest::Build(edftest::Spec{});   // 3 records x 10 samples
    const std::uint64_t expected = 512 + 3 * 20;
    ASSERT_EQ(good.size(), expected);
    for (const std::string& bytes : {good.substr(0, good.size() - 1), good + "x"}) {
        CEdfFile f;
        try {
            f.ReadHeader(Reader(bytes), bytes.size());
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const CEdfException& e) {
            EXPECT_EQ(e.m_cause, CEdfException::sizeMismatch);
            EXPECT_EQ(std::string(e.what()), "The size of the EDF file does not match its header: " +
                                                 std::to_string(bytes.size()) + " bytes found, " +
                                                 std::to_string(expected) + " expected.");
        }
    }
}

TEST(EdfFileTest, TheMostDataSignalsBesideAnAnnotationSignal)
{
    edftest::Spec spec;
    spec.signals.assign(128, Data("x", 1));
    spec.signals.push_back(edftest::TimeKeeping(8));
    const CEdfFile f = Parse(edftest::Build(spec));
    EXPECT_EQ(f.GetDataSignals().size(), 128u);
    EXPECT_EQ(f.GetNumSignals(), 129);
}

TEST(EdfFileTest, NumbersReadTheTolerantWay)
{
    const struct {
        const char* text;
        std::int64_t i;
        double r;
    } cases[] = {
        {"  +12abc", 12, 12.0},   {"-3      ", -3, -3.0},     {"abc", 0, 0.0},       {"        ", 0, 0.0},
        {"1e-3    ", 1, 0.001},   {"-.5     ", 0, -0.5},      {"+2.5E1  ", 2, 25.0}, {"30      ", 30, 30.0},
        {"--1", 0, 0.0},          {"99999999999999999999999", INT64_MAX, 1e23},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CEdfFile::ReadInt(c.text), c.i) << c.text;
        EXPECT_DOUBLE_EQ(CEdfFile::ReadReal(c.text), c.r) << c.text;
    }
}

TEST(EdfFileTest, AnnotationListsSplitIntoOnsetDurationAndTexts)
{
    const struct {
        std::string tal;
        bool emptyStamp;
        const char* onset;
        const char* duration;
        std::vector<std::string> texts;
    } cases[] = {
        {"+12.5\x15" "3\x14" "Arousal\x14\x14" "again\x14", false, "+12.5", "3", {"Arousal", "again"}},
        {"+0\x14\x14", false, "+0", "", {}},
        {"\x14\x14-0.2\x14x\x14", false, "-0.2", "", {"x"}},   // leading field ends are skipped
        {"\x14\x14", true, "", "", {}},
        {"+1\x15\x14", false, "+1", "", {}},
        {"+3\x14" "caf\xC3\xA9 \xB5V\x14", false, "+3", "", {"caf\xC3\xA9 \xC2\xB5V"}},   // UTF-8 kept, Latin-1 converted
    };
    for (const auto& c : cases) {
        const CEdfFile::cTal t = CEdfFile::SplitTal(c.tal);
        EXPECT_EQ(t.m_EmptyStamp, c.emptyStamp);
        EXPECT_EQ(t.m_Onset, c.onset);
        EXPECT_EQ(t.m_Duration, c.duration);
        EXPECT_EQ(t.m_Texts, c.texts);
    }

    // The walk ends at the first empty TAL or at the last byte.
    static const char kBytes[] = "+0\x14\x14\0+1\x14x\x14\0\0+9\x14\0";
    const std::string bytes(kBytes, sizeof kBytes - 1);
    std::size_t pos = 0;
    EXPECT_EQ(CEdfFile::NextTal(bytes, pos), "+0\x14\x14");
    EXPECT_EQ(CEdfFile::NextTal(bytes, pos), "+1\x14x\x14");
    EXPECT_EQ(CEdfFile::NextTal(bytes, pos), "");
    const std::string unended("+0\x14\x14", 4);
    pos = 0;
    EXPECT_EQ(CEdfFile::NextTal(unended, pos), "+0\x14\x14");
    EXPECT_EQ(CEdfFile::NextTal(unended, pos), "");
}

TEST(ForeignTextTest, Utf8KeptOtherBytesReadAsLatin1)
{
    EXPECT_EQ(ForeignTextToUtf8("plain"), "plain");
    EXPECT_EQ(ForeignTextToUtf8("\xC2\xB5V"), "\xC2\xB5V");
    EXPECT_EQ(ForeignTextToUtf8("\xB5V"), "\xC2\xB5V");
    EXPECT_EQ(ForeignTextToUtf8("\xE2\x82"), "\xC3\xA2\xC2\x82");         // cut sequence
    EXPECT_EQ(ForeignTextToUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");         // overlong form
    EXPECT_EQ(ForeignTextToUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");  // four bytes
    EXPECT_EQ(TrimRight("uV  \t\r\n"), "uV");
    EXPECT_EQ(TrimRight("  "), "");
}

} // namespace
