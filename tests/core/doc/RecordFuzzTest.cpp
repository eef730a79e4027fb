// Damaged inputs: every truncation and random byte flips of event channel records, event channel
// files, clipboard blocks and the marker, annotation and scale-bar sections give clean errors.
#include <gtest/gtest.h>

#include <random>

#include "DocTestUtil.h"
#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

// Builds a version word followed by one serialized channel, the layout LoadChannel expects.
// Template parameters are set only for types 1 to 3, so of the types tested here only 2 has them.
std::vector<std::uint8_t> SampleChannelRecord(int type)
{
    CEventChan ch;
    ch.SetType(type);
    ch.SetName("name");
    ch.SetDescription("desc");
    for (int i = 0; i < 4; ++i) {
        // Events run 0-5, 10-15, 20-25 and 30-35; labels alternate between empty and "odd", so
        // both kinds of string are in the record.
        auto e = std::make_unique<CEventSK>(10 * i, 10 * i + 5, 1.0f, i, 0xFF);
        e->SetLabel(i % 2 ? "odd" : "");
        ch.AddEvent(std::move(e));
    }
    // Four rows, one for each event added above; keep the two counts in step.
    ch.SetExtraValues(std::vector<CEventChan::ExtraRow>(4, {1, 2, 3}));
    if (type >= 1 && type <= 3)
        ch.SetTemplateParams({1, 2, 3, 4}, CEventChan::cDetection());
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        ar << std::uint16_t(48);
        ch.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

std::vector<std::uint8_t> SampleMarks()
{
    CDocMarks m;
    m.AddMarker(std::make_unique<CMarker>(1.0, "m"));
    auto a = std::make_unique<CAnnotation>(96);
    a->m_Label = "a";
    m.AddTraceAnnotation(3, std::move(a));
    m.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 10.f, 0.1f, 0.2f, 2, LOGFONTW(), 0));
    m.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 1.f, 2, 0.1f, 0.2f, 2, LOGFONTW(), 0, "mV"));
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        // The three sections must come in the order LoadMarks reads them. No version word goes in
        // front, which is why LoadMarks is given the version by its caller.
        m.SerializeMarkers(ar);
        m.SerializeAnnotations(ar);
        m.SerializeScaleBars(ar, LOGFONTW());
        ar.Close();
    }
    return file.Detach();
}

// Loads bytes as an event channel file; true when it loaded, false on a clean archive error.
bool LoadChannel(const std::vector<std::uint8_t>& bytes, ISampleReader* doc)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    // The version read sits inside the try because an input of 0 or 1 bytes already fails there.
    // Anything other than a CArchiveException escapes and fails the test.
    try {
        CEventChan ch;
        ch.SetDocument(doc);
        ar.SetLoadVersion(ar.Get<std::uint16_t>());
        ch.Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        return false;
    }
}

bool LoadMarks(const std::vector<std::uint8_t>& bytes, int version)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    ar.SetLoadVersion(version);
    CDocMarks m;
    try {
        m.SerializeMarkers(ar);
        m.SerializeAnnotations(ar);
        m.SerializeScaleBars(ar, LOGFONTW());
        return true;
    } catch (const CArchiveException&) {
        return false;
    }
}

// Runs load on damaged copies of good, which must not be empty since its size is a divisor. The
// fixed seed makes a failing round repeatable.
template <typename Fn> void Mutate(const std::vector<std::uint8_t>& good, unsigned seed, int rounds, Fn load)
{
    std::mt19937 rng(seed);
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::uint8_t> b = good;
        // One to four bytes are overwritten; two may hit the same offset, or a byte may get its
        // old value back.
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] = std::uint8_t(rng());
        // About a third of the rounds are also cut to between 0 and size - 1 bytes, so load must
        // accept an empty vector.
        if (rng() % 3 == 0)
            b.resize(rng() % b.size());
        load(b);   // must return or throw cleanly; the sanitizers watch the rest
    }
}

}  // namespace

TEST(RecordFuzz, EventChannelRecordsOfEveryBlock)
{
    CScriptedHost host;   // load checks may speak
    CArrayReader doc(0.5);
    for (int type : {0, 2, 4, 5}) {
        const auto good = SampleChannelRecord(type);
        // The undamaged record has to load, or the failures expected below would prove nothing.
        ASSERT_TRUE(LoadChannel(good, &doc));
        // Every proper prefix must fail, which also shows that the reader needs the record's last
        // byte.
        for (std::size_t n = 0; n < good.size(); ++n) {
            const std::vector<std::uint8_t> part(good.begin(), good.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(LoadChannel(part, &doc)) << "type " << type << ", " << n << " bytes";
        }
        Mutate(good, 100u + unsigned(type), 3000, [&](const auto& b) { LoadChannel(b, &doc); });
        // The same bytes read as every older version.
        for (int v = 1; v <= 48; ++v) {
            auto b = good;
            // Only the low byte of the version word changes; the high byte is already 0 for 48.
            // Results are ignored, since an older layout may or may not accept these bytes.
            b[0] = std::uint8_t(v);
            LoadChannel(b, &doc);
            LoadChannel(b, nullptr);
        }
    }
}

TEST(RecordFuzz, ClipboardBlocks)
{
    CScriptedHost host;
    CEventChanSet src;
    for (int i = 0; i < 5; ++i)
        src.AddEvent(2, std::make_unique<CEventSK>(i, i + 1, 0.0f, 0, 0));
    src.SetEventChanName(2, "chan");
    // Channel 2 is listed twice and channel 3 has no events, so the block covers a duplicate and
    // an empty channel.
    const auto good = src.CopyEventChannelsBinary({2, 3, 2});
    Mutate(good, 7, 3000, [&](const auto& b) {
        // A new set for each round keeps one damaged paste from affecting the next. Nothing is
        // caught here, so an exception from the paste fails the test.
        CEventChanSet dst;
        dst.PasteEventChannelsBinary(b.data(), b.size());
    });
}

TEST(RecordFuzz, MarksSections)
{
    const auto good = SampleMarks();
    ASSERT_TRUE(LoadMarks(good, 48));
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> part(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(LoadMarks(part, 48)) << n;
    }
    // The bytes are in the version 48 layout, so the older versions misread them even before
    // damage. The version doubles as the seed, giving each its own sequence of damage.
    for (int v : {22, 26, 29, 34, 41, 44, 48})
        Mutate(good, unsigned(v), 1500, [&](const auto& b) { LoadMarks(b, v); });
}
