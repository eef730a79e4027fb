// The unitary transform: the order of offset, scale and rectify, duplicate orders refused, in
// memory and streamed alike, the settings file and history lines.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/UnitaryTransformSettings.h"

namespace {

// Runs the transform over a 40-sample signal and compares each output with a plain formula for the
// same steps. Unitary fills a settings object, which RunBoth or a CDataTransform then applies to a
// CMemDoc; the fixture's host collects the messages raised on the way, so a test can tell a silent
// run from a refused one. The last test needs no document: it stores settings, loads them into a
// second object and checks the text built from that.
CUnitaryTransformSettings Unitary(int offsetOrder, int scaleOrder, int rectifyOrder, float offset, float scale, int rectifyType)
{
    CUnitaryTransformSettings s;
    // An order of 0 leaves its step out whatever its value is: Unitary(0, 0, 0, 5, 7, 0) gives x
    // unchanged.
    s.m_OffsetOrder = offsetOrder;
    s.m_ScaleOrder = scaleOrder;
    s.m_RectifyOrder = rectifyOrder;
    s.m_Offset = offset;
    s.m_Scale = scale;
    // 0 rectifies full-wave, |x|, and 1 half-wave, max(0, x).
    s.m_RectifyType = rectifyType;
    return s;
}

}  // namespace

class UnitaryTransformTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(UnitaryTransformTest, StepsRunInTheirOrder)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    struct Case {
        CUnitaryTransformSettings s;
        float (*expected)(float);
    } cases[] = {
        {Unitary(0, 0, 0, 5, 7, 0), [](float x) { return x; }},
        {Unitary(2, 1, 0, 1, 2, 0), [](float x) { return 2 * x + 1; }},
        {Unitary(1, 2, 0, 1, 2, 0), [](float x) { return 2 * (x + 1); }},
        // Half-wave rectify first, then offset -1: negatives give -1, the rest x - 1.
        {Unitary(2, 0, 1, -1, 1, 1), [](float x) { return x < 0 ? -1.0f : x - 1; }},
        // Offset, then full-wave rectify, then scale: a gap in the numbering (1, 3).
        {Unitary(1, 3, 2, -0.5f, 3, 0), [](float x) { return 3 * std::fabs(x - 0.5f); }},
        {Unitary(1, 0, 3, -0.5f, 3, 1), [](float x) { return std::max(0.0f, x - 0.5f); }},
    };
    for (auto& c : cases) {
        std::vector<float> streamed;
        const std::vector<float> memory = RunBoth(doc, 40, c.s, &streamed);
        ASSERT_EQ(memory.size(), 40u);
        EXPECT_EQ(memory, streamed);
        for (std::size_t i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(memory[i], c.expected(kFilterSignal[i])) << i;
    }
    EXPECT_TRUE(host.messages.empty());
    // NaN stays NaN through every step.
    std::array<int, 3> steps{};
    // Half-wave rectify is a step that could lose a NaN: std::max(0.0f, x) would return 0 for it.
    CUnitaryTransformSettings all = Unitary(1, 2, 3, 1, 2, 1);
    ASSERT_TRUE(all.BuildStepList(steps));
    EXPECT_TRUE(std::isnan(all.Apply(std::nanf(""), steps)));
}

TEST_F(UnitaryTransformTest, DuplicateOrdersAreRefused)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    // Offset and scale both claim place 2. Only nonzero orders clash; the cases above repeat 0
    // freely.
    CUnitaryTransformSettings s = Unitary(2, 2, 0, 1, 2, 0);
    CDataTransform tr(doc);
    std::valarray<float> in(1.0f, 40), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 40, s, in, out));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "You have duplicate numbers in the order list");
    EXPECT_EQ(s.m_OffsetOrder, 2);   // the settings stay as they were
}

TEST_F(UnitaryTransformTest, SettingsFileAndHistory)
{
    TempDir dir;
    // -2.5 and 4 are exact as floats, so the loaded values can be compared with ==.
    CUnitaryTransformSettings s = Unitary(3, 1, 2, -2.5f, 4, 1);
    StoreSettingsFile(s, dir.File("u.skmr-cfg"));
    CUnitaryTransformSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("u.skmr-cfg")));
    EXPECT_EQ(t.m_OffsetOrder, 3);
    EXPECT_EQ(t.m_ScaleOrder, 1);
    EXPECT_EQ(t.m_RectifyOrder, 2);
    EXPECT_EQ(t.m_Offset, -2.5f);
    EXPECT_EQ(t.m_Scale, 4.0f);
    EXPECT_EQ(t.m_RectifyType, 1);
    EXPECT_NE(t.GetLogHeader().find("Unitary transform parameters:\r\n"), std::string::npos);
    // The lines follow the run order, not the order of the fields: scale is 1, rectify 2, offset
    // 3.
    EXPECT_NE(t.GetLogHeader().find("Scale: 4.000000\r\nHalf-wave rectify\r\nOffset: -2.500000\r\n"), std::string::npos);
}
