// The Spike2 file reader and the Spike2 reader's work on real recordings (values read by an
// independent reader, in reference.json), and on damaged copies of them.
#include "platform/GdiTypes.h"
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "FormatFixtures.h"
#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "formats/SonFile.h"
#include "formats/Spike2Reader.h"
#include "support/ScriptedHost.h"

namespace {

using fmtfix::Reference;

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

double TickSeconds(const CSonFile& f) { return f.GetUsPerTime() * f.GetTimeBase(); }

// Every sample of a waveform channel, read in calls of 32,768 from tick 0.
std::vector<std::int16_t> ReadWhole(CSonFile& f, int chan, std::int32_t& firstTick)
{
    std::vector<std::int16_t> all, buf(32768);
    std::int32_t s = 0;
    firstTick = -1;
    for (;;) {
        std::int32_t first = 0;
        const int n = f.GetAdcData(chan, buf.data(), int(buf.size()), s, f.MaxTime(), &first);
        if (n <= 0)
            break;
        if (firstTick < 0)
            firstTick = first;
        EXPECT_EQ(first, firstTick + std::int32_t(all.size()) * f.ChanDivide(chan)) << "the fixtures have no gaps";
        all.insert(all.end(), buf.begin(), buf.begin() + n);
        s = first + n * f.ChanDivide(chan);
    }
    return all;
}

std::vector<std::int32_t> ItemTimes(CSonFile& f, int chan)
{
    std::vector<std::int32_t> times;
    std::int32_t s = 0;
    const int kind = f.ChanKind(chan);
    for (;;) {
        int n = 0;
        if (kind >= kSonEventFall && kind <= kSonEventBoth) {
            std::int32_t buf[100];
            n = f.GetEventData(chan, buf, 100, s, f.MaxTime(), nullptr);
            times.insert(times.end(), buf, buf + n);
        } else {
            cSonMarker buf[100];
            n = f.GetMarkData(chan, buf, 100, s, f.MaxTime());
            for (int i = 0; i < n; ++i)
                times.push_back(buf[i].m_Time);
        }
        if (n < 100)
            break;
        s = times.back() + 1;
    }
    return times;
}

class SonFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(SonFixture, ChannelsMatchIndependentReader)
{
    SKM_REQUIRE_FIXTURES();
    const nlohmann::json& ref = Reference().at("smr/" + GetParam());
    CSonFile f(fmtfix::FixturePath("smr/" + GetParam()));
    const double tick = TickSeconds(f);

    for (const auto& ch : ref.at("channels")) {
        SCOPED_TRACE(ch.at("name").get<std::string>());
        const int chan = ch.at("son_channel").get<int>() - 1;
        ASSERT_EQ(f.ChanKind(chan), kSonAdc);
        EXPECT_EQ(f.GetChanTitle(chan), ch.at("name").get<std::string>());
        EXPECT_EQ(Trim(f.GetChanUnits(chan)), ch.at("units").get<std::string>());
        EXPECT_NEAR(1.0 / (f.ChanDivide(chan) * tick), ch.at("rate_hz").get<double>(), 1e-6);

        std::int32_t firstTick = 0;
        const std::vector<std::int16_t> raw = ReadWhole(f, chan, firstTick);
        ASSERT_EQ(raw.size(), ch.at("n_samples").get<std::size_t>());
        EXPECT_NEAR(firstTick * tick, ch.at("t_start_s").get<double>(), 1e-9);
        float scale = 0, offset = 0;
        std::string units;
        f.GetAdcInfo(chan, scale, offset, units);
        auto value = [&](std::int16_t a) { return double(a) * scale / 6553.6 + offset; };
        const double tol = 1e-6 * std::max(std::fabs(ch.at("max").get<double>()), std::fabs(ch.at("min").get<double>()));
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(value(raw[i]), ch.at("first5")[i].get<double>(), tol);
        double lo = 1e300, hi = -1e300, sum = 0;
        for (const std::int16_t a : raw) {
            lo = std::min(lo, value(a));
            hi = std::max(hi, value(a));
            sum += value(a);
        }
        EXPECT_NEAR(lo, ch.at("min").get<double>(), tol);
        EXPECT_NEAR(hi, ch.at("max").get<double>(), tol);
        EXPECT_NEAR(sum / double(raw.size()), ch.at("mean").get<double>(), tol);
    }

    for (const auto& ev : ref.at("event_channels")) {
        const std::string name = ev.at("name").get<std::string>();
        SCOPED_TRACE(name);
        const int chan = ev.at("son_channel").get<int>() - 1;
        const int kind = f.ChanKind(chan);
        if (ev.at("kind").get<std::string>() == "WaveMark (spikes)") {
            EXPECT_EQ(kind, kSonAdcMark);
            EXPECT_NEAR(1.0 / (f.ChanDivide(chan) * tick), ev.at("wf_sampling_rate_hz").get<double>(), 1e-6);
        } else {
            EXPECT_TRUE(kind >= kSonEventFall && kind <= kSonMarker) << kind;
        }
        EXPECT_EQ(f.GetChanTitle(chan), name);
        const std::vector<std::int32_t> times = ItemTimes(f, chan);
        EXPECT_EQ(times.size(), ev.at("count").get<std::size_t>());
        EXPECT_EQ(f.GetNumItems(chan), ev.at("count").get<std::int64_t>());
        std::size_t i = 0;
        for (const auto& e : ref.at("events")) {
            if (e.at("channel").get<std::string>() != name)
                continue;
            ASSERT_LT(i, times.size());
            EXPECT_NEAR(times[i] * tick, e.at("t_s").get<double>(), 1e-9) << "event " << i;
            ++i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, SonFixture,
                         ::testing::Values("physiology.smr", "motor_units.smr", "tremor_kinetic.smr",
                                           "Spike_SCR_Marker.smr"),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The open's steps as the document runs them, without its dialogs.
std::unique_ptr<CSpike2Reader> OpenReader(ISonSource& source, bool checkRates = true)
{
    auto r = std::make_unique<CSpike2Reader>(source);
    r->LayOutAllTraces();
    if (checkRates) {
        EXPECT_TRUE(r->CheckRateSpread());
    }
    return r;
}

struct cBlock {
    std::vector<std::vector<float>> values;
    std::vector<std::vector<char>> valid;   // bools, kept as chars for the rows
    void Fill(CSpike2Reader& r, int start)
    {
        const int n = r.GetNumTraces();
        values.assign(std::size_t(n), std::vector<float>(CSpike2Reader::kBlockSize));
        valid.assign(std::size_t(n), std::vector<char>(CSpike2Reader::kBlockSize));
        std::vector<float*> rows;
        std::vector<bool*> flags;
        for (int t = 0; t < n; ++t) {
            rows.push_back(values[std::size_t(t)].data());
            flags.push_back(reinterpret_cast<bool*>(valid[std::size_t(t)].data()));
        }
        r.FillBlock(start, rows.data(), flags.data());
    }
};

// True when position p of trace t lies in a valid run.
bool InValidRun(const CSpike2Reader& r, int t, int p)
{
    int at = 0;
    const std::vector<int>& segs = r.GetTrace(t).m_Segments;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (p < at + segs[i])
            return i % 2 == 0;
        at += segs[i];
    }
    return false;
}

struct cReaderCase {
    const char* file;
    int traces;
    double interval;   // ms
    int samples;       // base samples per trace
    bool gaps;
};

class Spike2ReaderFixture : public ::testing::TestWithParam<cReaderCase> {};

TEST_P(Spike2ReaderFixture, LaysOutTracesAndRefillsFromTheFile)
{
    SKM_REQUIRE_FIXTURES();
    const cReaderCase& c = GetParam();
    CScriptedHost host;
    CSonFile f(fmtfix::FixturePath(std::string("smr/") + c.file));
    const std::unique_ptr<CSpike2Reader> r = OpenReader(f);
    ASSERT_EQ(r->GetNumTraces(), c.traces);
    EXPECT_NEAR(r->ComputeSampleInterval(), c.interval, 1e-12);
    int total = 0;
    for (const int s : r->GetTrace(0).m_Segments)
        total += s;
    EXPECT_EQ(total, c.samples);
    EXPECT_EQ(r->HasGaps(), c.gaps);

    const nlohmann::json& ref = Reference().at(std::string("smr/") + c.file);
    cBlock block;
    block.Fill(*r, 0);
    for (const auto& ch : ref.at("channels")) {
        SCOPED_TRACE(ch.at("name").get<std::string>());
        int t = 0;
        while (t < r->GetNumTraces() && r->GetTrace(t).m_Chan != ch.at("son_channel").get<int>() - 1)
            ++t;
        ASSERT_LT(t, r->GetNumTraces());
        const CSpike2Reader::cTrace& tr = r->GetTrace(t);
        EXPECT_EQ(tr.m_Label, ch.at("name").get<std::string>() + (tr.m_Label.back() == ' ' ? " " : ""));
        const int m = tr.m_Divide / r->GetBaseDivide();
        const double scale = std::max(std::fabs(ch.at("max").get<double>()), std::fabs(ch.at("min").get<double>()));
        for (int i = 0; i < 5; ++i) {
            const std::int64_t tick = std::int64_t(tr.m_FirstTick) + std::int64_t(i) * tr.m_Divide;
            const std::int64_t p = (tick - r->GetOrigin(t)) / r->GetBaseDivide();
            ASSERT_GE(p, 0);
            EXPECT_NEAR(block.values[std::size_t(t)][std::size_t(p)], ch.at("first5")[i].get<double>(), 1e-5 * scale);
            // Between two samples of a slower trace: the straight line between them.
            if (m > 1 && i < 4) {
                const double a = ch.at("first5")[i].get<double>(), b = ch.at("first5")[i + 1].get<double>();
                EXPECT_NEAR(block.values[std::size_t(t)][std::size_t(p + 1)], a + (b - a) / m, 1e-5 * scale);
            }
        }
    }
    // The validity the refill reports agrees with the runs of the layout, in the first and last block.
    const int n = r->IsDummy() ? 0 : c.samples;
    for (const int start : {0, std::max(0, n - 1000)}) {
        block.Fill(*r, start);
        for (int t = 0; t < r->GetNumTraces(); ++t)
            for (int k = 0; k < CSpike2Reader::kBlockSize; k += 7)
                ASSERT_EQ(block.valid[std::size_t(t)][std::size_t(k)] != 0, start + k < n && InValidRun(*r, t, start + k))
                    << "trace " << t << " position " << start + k;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, Spike2ReaderFixture,
                         ::testing::Values(cReaderCase{"physiology.smr", 5, 0.5, 248016, false},
                                           cReaderCase{"motor_units.smr", 6, 0.04, 327858, true},
                                           cReaderCase{"tremor_kinetic.smr", 4, 0.2, 222451, false},
                                           cReaderCase{"Spike_SCR_Marker.smr", 1, 0.002, 1126096850, true}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

TEST(Spike2ReaderEvents, EventMarkerAndLevelChannelsBecomeEventChannels)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    {
        CSonFile f(fmtfix::FixturePath("smr/physiology.smr"));
        const std::unique_ptr<CSpike2Reader> r = OpenReader(f);
        CEventChanSet chans;
        CDocMarks marks;
        r->ReadEventChannels(chans, marks);
        EXPECT_EQ(chans.GetNumEvents(0), 10);   // Magnet
        EXPECT_EQ(chans.GetNumEvents(1), 20);   // Hreflex
        EXPECT_EQ(chans.GetNumEvents(2), 5);    // Keyboard markers
        EXPECT_EQ(chans.GetEventStart(0, 0), 4864391 / 100);
        EXPECT_EQ(chans.GetEventEnd(0, 0), 4864391 / 100 + 1);
        EXPECT_EQ(chans.GetEventChan(0).GetDescription(), "CED Event Rise");
        EXPECT_EQ(chans.GetEvent(2, 0)->GetLabel(), "J");   // the first key pressed
        EXPECT_EQ(chans.GetEventChan(2).GetDescription(), "");
    }
    {
        CSonFile f(fmtfix::FixturePath("smr/Spike_SCR_Marker.smr"));
        const std::unique_ptr<CSpike2Reader> r = OpenReader(f);
        EXPECT_TRUE(r->IsDummy());
        EXPECT_EQ(host.LastMessage(), "There are no waveform data channels in this file. Creating a read-only 0-filled dummy.");
        CEventChanSet chans;
        CDocMarks marks;
        r->ReadEventChannels(chans, marks);
        EXPECT_EQ(chans.GetNumEvents(0), 53818);     // GSR pulses at one tick per sample
        EXPECT_EQ(chans.GetEventStart(0, 0), 16407);
        // The trigger level starts low: 494 transitions make 247 high periods.
        ASSERT_EQ(chans.GetNumEvents(1), 247);
        EXPECT_EQ(chans.GetEventStart(1, 0), 24125377);
        EXPECT_EQ(chans.GetEventEnd(1, 0), 24130163);
        EXPECT_EQ(chans.GetEventStart(1, 1), 26064418);
        EXPECT_EQ(chans.GetNumEvents(2), 0);          // the empty keyboard channel
    }
}

TEST(Spike2ReaderEvents, WavemarksBecomeTracesAndColouredEvents)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    CSonFile f(fmtfix::FixturePath("smr/motor_units.smr"));
    const std::unique_ptr<CSpike2Reader> r = OpenReader(f);
    std::vector<COLORREF> map(256);
    for (int i = 0; i < 256; ++i)
        map[std::size_t(i)] = COLORREF(1000 + i);
    CEventChanSet chans;
    r->ReadWavemarkEvents(chans, map.data());
    ASSERT_EQ(chans.GetNumEvents(0), 50);   // MU2, unit code 1
    ASSERT_EQ(chans.GetNumEvents(1), 62);   // MU1, unit code 2
    EXPECT_EQ(chans.GetEventStart(0, 0), 101341 * 10 / 40);   // 1.01341 s on the 40 us grid
    EXPECT_EQ(chans.GetEventChan(0).GetEventDuration(0), 255);              // 256 points
    EXPECT_EQ(chans.GetEventColour(0, 0), COLORREF(1000 + 20));
    EXPECT_EQ(chans.GetEventColour(1, 0), COLORREF(1000 + 40));
    EXPECT_EQ(chans.GetEventChan(0).GetDescription(), "wavemark: pre-trig samples = 132");
    EXPECT_TRUE(host.messages.empty());
}

// ---- Damaged copies ----

class SonDamage : public ::testing::Test {
protected:
    void SetUp() override { SKM_REQUIRE_FIXTURES(); }
    TempDir dir;
    std::vector<std::uint8_t> bytes = fmtfix::ReadAll(fmtfix::FixturePath("smr/motor_units.smr"));

    int OpenCode(const std::vector<std::uint8_t>& b)
    {
        const std::string path = dir.File("copy.smr");
        fmtfix::WriteAll(path, b);
        try {
            CSonFile f(path);
        } catch (const CSonError& e) {
            EXPECT_EQ(std::string(e.what()), SonErrorText(e.GetCode()));
            return e.GetCode();
        }
        return 0;
    }
};

TEST_F(SonDamage, ChainsThatLoopOrLeaveTheFileAreRefused)
{
    const std::size_t chan0 = 512;
    const std::int32_t firstBlock = 5120;
    struct {
        const char* what;
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {"next block points to itself", firstBlock + 4, firstBlock},
        {"next block beyond the end", firstBlock + 4, 0x7FFFFFF0},
        {"next block inside the headers", firstBlock + 4, 100},
        {"first block beyond the end", chan0 + 6, 2000000000},
        {"first block negative", chan0 + 6, -50},
        {"item count beyond the block", firstBlock + 16, 0x7FFF0001},   // channel 1, 32767 items
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b = bytes;
        fmtfix::PutI32(b, c.at, c.value);
        EXPECT_EQ(OpenCode(b), kSonCorrupt) << c.what;
    }
    std::vector<std::uint8_t> loop = bytes;
    // Block 2 of channel 0 leads back to block 1.
    const std::int32_t second = std::int32_t(loop[firstBlock + 4] | (loop[firstBlock + 5] << 8) |
                                             (loop[firstBlock + 6] << 16) | (loop[firstBlock + 7] << 24));
    fmtfix::PutI32(loop, std::size_t(second) + 4, firstBlock);
    EXPECT_EQ(OpenCode(loop), kSonCorrupt) << "two blocks in a loop";
}

TEST_F(SonDamage, ForeignAndTruncatedFilesGiveTheirCodes)
{
    EXPECT_EQ(OpenCode({}), kSonNotSon);
    EXPECT_EQ(OpenCode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 300)), kSonNotSon);
    std::vector<std::uint8_t> other = bytes;
    other[2] = 'X';   // copyright text
    EXPECT_EQ(OpenCode(other), kSonNotSon);
    std::vector<std::uint8_t> newer = bytes;
    fmtfix::PutI16(newer, 0, 10);   // a system id of the 64-bit filing system
    EXPECT_EQ(OpenCode(newer), kSonNotSon);
    EXPECT_EQ(std::string(CSonError(kSonNotSon).what()), "Not a SON library file, or from newer version");
    for (const std::size_t keep : {600u, 5120u, 100000u, 858000u})
        EXPECT_EQ(OpenCode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(keep))), kSonCorrupt) << keep;
    try {
        CSonFile f(dir.File("missing.smr"));
        ADD_FAILURE() << "opened a missing file";
    } catch (const CSonError& e) {
        EXPECT_EQ(e.GetCode(), kSonNoFile);
        EXPECT_STREQ(e.what(), "File cannot be found");
    }
}

TEST_F(SonDamage, RandomDamageIsRefusedOrReadSafely)
{
    CScriptedHost host;
    fmtfix::cRng rng;
    int refused = 0, opened = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::uint8_t> b = bytes;
        const int hits = 1 + int(rng.Below(6));
        for (int h = 0; h < hits; ++h) {
            // Mostly the headers and the first blocks' headers, where the structure lives.
            const std::size_t at = rng.Below(4) == 0 ? rng.Below(b.size()) : rng.Below(5120 + 20);
            b[at] = std::uint8_t(rng.Next());
        }
        const std::string path = dir.File("fuzz.smr");
        fmtfix::WriteAll(path, b);
        try {
            CSonFile f(path);
            ++opened;
            const std::unique_ptr<CSpike2Reader> r = OpenReader(f, false);
            cBlock block;
            block.Fill(*r, 0);
            CEventChanSet chans;
            CDocMarks marks;
            std::vector<COLORREF> map(256);
            r->ReadWavemarkEvents(chans, map.data());
            r->ReadEventChannels(chans, marks);
        } catch (const CSonError& e) {
            ++refused;
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
}

}  // namespace
