/*
 * Checks shared matrices that copy their block on the first write through a shared handle, and the
 * four-slot cache that keeps released blocks for reuse, one cache per element type. The cache is
 * static state that outlives a test, so the fixture checks before and after its tests that the
 * float one is idle. Releasing the last live block empties the cache; a test that needs a cached
 * block therefore holds another matrix alive meanwhile. Block ids tell reuse from new allocation,
 * and values read through the other handles show whether a write leaked.
 */
#include "numerics/SharedMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <valarray>
#include <vector>

using namespace numerics;   // the library under test

namespace {

using FState = CSharedFloatMatrix::CacheState;

// Each test starts and ends with no float block in use, hence an empty cache.
class SharedMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ExpectIdle(); }
    // Runs after the test body has returned and its local matrices are gone, so a reference that
    // was not released shows up here as a live block.
    void TearDown() override { ExpectIdle(); }

    // Looks at the float cache alone; matrices of other element types do not affect it. Live
    // blocks are those held by handles, while released ones waiting in the slots are not counted.
    static void ExpectIdle()
    {
        const FState s = CSharedFloatMatrix::GetCacheState();
        EXPECT_EQ(s.liveBlocks, 0);
        EXPECT_EQ(s.nesting, 0);
        for (const auto& slot : s.cacheSlots)
            EXPECT_EQ(slot.block, nullptr);
    }

    // Numbers the elements row by row: a 2x3 matrix filled from 100 ends with 100 + 1 * 3 + 2 =
    // 105. As these are ordinary writes, a shared matrix would get its own block first.
    static void Fill(CSharedFloatMatrix& m, float first)
    {
        for (std::uint32_t i = 0; i < m.GetNumRows(); ++i)
            for (std::uint32_t j = 0; j < m.GetNumCols(); ++j)
                m[i][j] = first + static_cast<float>(i * m.GetNumCols() + j);
    }
};

TEST_F(SharedMatrixTest, FiveReleasesKeepTheNewestFour)
{
    // Stays live to the end; without it the last of the five releases would empty the cache.
    CSharedFloatMatrix keep(1, 1);
    std::vector<std::unique_ptr<CSharedFloatMatrix>> mats;
    // Plain addresses for comparison, not to be dereferenced: the first block is destroyed before
    // the test ends.
    std::vector<const CSharedFloatMatrix::Block*> ids;
    for (std::uint32_t c = 2; c <= 6; ++c) {
        mats.push_back(std::make_unique<CSharedFloatMatrix>(1, c));
        ids.push_back(mats.back()->GetBlockId());
    }
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().liveBlocks, 6);
    for (auto& m : mats)
        m.reset();   // released in creation order: 1x2 first, 1x6 last

    const FState s = CSharedFloatMatrix::GetCacheState();
    // Only keep is live; the four cached blocks do not count.
    EXPECT_EQ(s.liveBlocks, 1);
    // The newest release sits in slot 0 and older ones move down, so slot i holds ids[4 - i]: 1x6
    // in slot 0, 1x3 in slot 3.
    const std::uint32_t expectedCols[4] = {6, 5, 4, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.cacheSlots[i].block, ids[static_cast<size_t>(4 - i)]) << "slot " << i;
        EXPECT_EQ(s.cacheSlots[i].rows, 1u);
        EXPECT_EQ(s.cacheSlots[i].cols, expectedCols[i]) << "slot " << i;
    }
    // The 1x2 block was pushed out of slot 3 and destroyed: a 1x2 request makes a new one.
    CSharedFloatMatrix again(1, 2);
    // A request that finds no matching shape leaves the slots as they were.
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().cacheSlots[3].cols, 3u);
}

TEST_F(SharedMatrixTest, DuplicateShapeTakesLowerSlotAndLeavesAHole)
{
    CSharedFloatMatrix keep(1, 1);
    auto a = std::make_unique<CSharedFloatMatrix>(2, 3);
    auto b = std::make_unique<CSharedFloatMatrix>(2, 3);
    auto c = std::make_unique<CSharedFloatMatrix>(4, 4);
    auto d = std::make_unique<CSharedFloatMatrix>(5, 5);
    Fill(*a, 100.0f);
    // Different values in the two equal shapes let the contents, and not just the id, show which
    // block is handed out later.
    Fill(*b, 200.0f);
    const auto* idA = a->GetBlockId();
    const auto* idB = b->GetBlockId();
    const auto* idC = c->GetBlockId();
    const auto* idD = d->GetBlockId();
    a.reset();
    b.reset();
    c.reset();   // slots: C, B, A

    // The search goes from slot 0 upward, so B in slot 1 is met before A in slot 2. Its slot is
    // left empty and not closed up.
    CSharedFloatMatrix taken(2, 3);      // B, the more recently released of the two
    EXPECT_EQ(taken.GetBlockId(), idB);
    EXPECT_EQ(taken[1][2], 205.0f);      // contents as B left them
    FState s = CSharedFloatMatrix::GetCacheState();
    EXPECT_EQ(s.cacheSlots[0].block, idC);
    EXPECT_EQ(s.cacheSlots[1].block, nullptr);
    EXPECT_EQ(s.cacheSlots[2].block, idA);

    d.reset();   // fills slot 0, shifting only as far as the hole
    s = CSharedFloatMatrix::GetCacheState();
    EXPECT_EQ(s.cacheSlots[0].block, idD);
    EXPECT_EQ(s.cacheSlots[1].block, idC);
    // A stays where it was because C, moving down from slot 0, came to rest in the hole at slot 1.
    EXPECT_EQ(s.cacheSlots[2].block, idA);
    EXPECT_EQ(s.cacheSlots[3].block, nullptr);
}

TEST_F(SharedMatrixTest, ReusedBlocksKeepValuesNewOnesAreZero)
{
    {
        // Keeps the cache from being emptied when old is released in the inner block.
        CSharedFloatMatrix other(7, 7);
        {
            CSharedFloatMatrix old(2, 2);
            Fill(old, 1.0f);
        }
        CSharedFloatMatrix reused(2, 2);
        // A reused float block is not cleared, so code that takes a matrix by shape alone must
        // write all elements before reading them.
        EXPECT_EQ(reused[0][0], 1.0f);
        EXPECT_EQ(reused[1][1], 4.0f);
        CSharedFloatMatrix fresh(3, 2);   // no 3x2 block cached; 2x3 would not serve either
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = 0; j < 2; ++j)
                EXPECT_EQ(fresh[i][j], 0.0f);
    }
    // The last release emptied the cache (checked by TearDown); a new matrix is zero.
    {
        CSharedFloatMatrix old(2, 2);
        Fill(old, 9.0f);
    }
    ExpectIdle();
    // Same shape as the matrix just released, yet the nines are gone: old held the only live
    // block, so its release destroyed the cached ones too.
    CSharedFloatMatrix fresh(2, 2);
    EXPECT_EQ(fresh[0][0], 0.0f);
    EXPECT_EQ(fresh.Sum(), 0.0f);
}

// The double matrix of the clustering code: a reused block starts at zeros, like a new one, and
// the cache is per element type.
TEST_F(SharedMatrixTest, ReusedDoubleBlocksAreCleared)
{
    CSharedMatrix<double> other(7, 7);
    const CSharedMatrix<double>::Block* cached = nullptr;
    {
        CSharedMatrix<double> old(2, 3);
        // Nonzero everywhere, so that any element missed by the clearing would show.
        old = 5.0;
        old[1][2] = -1.0;
        cached = old.GetBlockId();
    }
    CSharedMatrix<double> reused(2, 3);
    // Without this check the zeros below would prove nothing, as a newly made block is zero as
    // well.
    EXPECT_EQ(reused.GetBlockId(), cached);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) EXPECT_EQ(reused.At(i, j), 0.0) << i << "," << j;
    // The double matrices above are still live but are counted in their own type's state.
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().liveBlocks, 0);
}

TEST_F(SharedMatrixTest, FillConstructorNeverUsesTheCache)
{
    CSharedFloatMatrix keep(1, 1);
    const CSharedFloatMatrix::Block* cached = nullptr;
    {
        CSharedFloatMatrix old(2, 2);
        cached = old.GetBlockId();
    }
    // A 2x2 block is waiting in slot 0, but the constructor with a fill value makes its own. With
    // keep that gives two live blocks, and the sum is 4 * 0.5.
    CSharedFloatMatrix filled(2, 2, 0.5f);
    EXPECT_NE(filled.GetBlockId(), cached);
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().cacheSlots[0].block, cached);
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().liveBlocks, 2);   // counted as live
    EXPECT_EQ(filled.Sum(), 2.0f);
}

TEST_F(SharedMatrixTest, SelfAssignmentChangesNothing)
{
    CSharedFloatMatrix m(2, 2, 3.0f);
    const auto* id = m.GetBlockId();
    const CSharedFloatMatrix& alias = m;
    // Source and target are the same object with a use count of 1. Dropping the old block before
    // taking the new one would release the very block being assigned.
    m = alias;
    EXPECT_EQ(m.GetBlockId(), id);
    EXPECT_EQ(m.GetUseCount(), 1u);
    EXPECT_EQ(m[1][1], 3.0f);

    CSharedFloatMatrix copy(m);
    // The same with two handles on the block: the count must come back to 2.
    copy = copy;
    EXPECT_EQ(m.GetUseCount(), 2u);
    EXPECT_EQ(CSharedFloatMatrix::GetCacheState().liveBlocks, 1);
}

TEST_F(SharedMatrixTest, WritesCopyOnlyTheWrittenHandle)
{
    CSharedFloatMatrix a(2, 3, 1.0f);
    const auto* idA = a.GetBlockId();

    // One way of writing to a matrix, with the value expected in [0][1] afterwards; each starts
    // from a matrix of ones. Lambdas without captures convert to the plain function pointer.
    struct Write { const char* name; void (*write)(CSharedFloatMatrix&); float expect01; };
    const Write writes[] = {
        {"element =", [](CSharedFloatMatrix& m) { m[0][1] = 5.0f; }, 5.0f},
        {"element +=", [](CSharedFloatMatrix& m) { m[0][1] += 2.0f; }, 3.0f},
        {"element -=", [](CSharedFloatMatrix& m) { m[0][1] -= 2.0f; }, -1.0f},
        {"Ref", [](CSharedFloatMatrix& m) { m[0][1].Ref() = 7.0f; }, 7.0f},
        {"row =", [](CSharedFloatMatrix& m) { const float r[3] = {4, 6, 8}; m[0] = r; }, 6.0f},
        {"scalar =", [](CSharedFloatMatrix& m) { m = 9.0f; }, 9.0f},
        {"*= scalar", [](CSharedFloatMatrix& m) { m *= 4.0f; }, 4.0f},
        {"/= scalar", [](CSharedFloatMatrix& m) { m /= 4.0f; }, 0.25f},
        {"-= matrix", [](CSharedFloatMatrix& m) { m -= CSharedFloatMatrix(2, 3, 0.5f); }, 0.5f},
        {"Resize", [](CSharedFloatMatrix& m) { m.Resize(2, 4, 0.0f); }, 1.0f},
        {"Detach", [](CSharedFloatMatrix& m) { m.Detach(); }, 1.0f},
    };
    for (const Write& w : writes) {
        // A new handle for each way of writing. When it goes out of scope, a is unshared again and
        // its block can be cached, so a later copy may land on stale values that must all be
        // overwritten.
        CSharedFloatMatrix b = a;
        ASSERT_TRUE(a.IsShared());
        w.write(b);
        EXPECT_FLOAT_EQ(b[0][1], w.expect01) << w.name;
        EXPECT_FALSE(a.IsShared()) << w.name;
        EXPECT_FALSE(b.IsShared()) << w.name;
        EXPECT_NE(b.GetBlockId(), idA) << w.name;
        EXPECT_EQ(a.GetBlockId(), idA) << w.name;
        // Six elements of 1: the write must not have reached the original block.
        EXPECT_EQ(a.Sum(), 6.0f) << w.name;   // the first handle keeps its values
    }
    // Reads never copy.
    CSharedFloatMatrix c = a;
    // Indexing a handle that is not const yields an element proxy; converting it to float reads
    // without detaching, while assigning to it or calling Ref copies a shared block.
    const float v = c[1][2];
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(*c.GetElementPtr(1, 2), 1.0f);
    EXPECT_EQ(c.At(0, 0), 1.0f);
    EXPECT_TRUE(c.IsShared());
}

TEST_F(SharedMatrixTest, ViewsFollowTheHandleThroughCopyOnWrite)
{
    CSharedFloatMatrix a(2, 2, 1.0f);
    CSharedFloatMatrix b = a;
    // The view refers to the handle and a row number, not to the data, so it stays usable when b
    // moves to another block.
    CSharedFloatMatrix::RowRef row = b[1];
    row[0] = 8.0f;                 // detaches b; the view writes into b's new block
    EXPECT_EQ(b[1][0], 8.0f);
    EXPECT_EQ(a[1][0], 1.0f);
    row = b[0];                    // copies values, does not reseat
    EXPECT_EQ(b[1][0], 1.0f);
    b[0][1] = b[1][1];             // an element's value, not the reference
    EXPECT_EQ(b[0][1], 1.0f);

    const CSharedFloatMatrix& cb = b;
    // Indexing through a const handle gives a read-only row, which offers no way to trigger a
    // copy.
    CSharedFloatMatrix::ConstRowRef crow = cb[1];
    EXPECT_EQ(crow.GetSize(), 2u);
    const std::vector<float> copied = b.GetRow(0);
    EXPECT_EQ(copied, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(SharedMatrixTest, CopyOnWriteTakesFromTheCache)
{
    // Also serves as the live matrix that keeps the cache from being emptied when old is released.
    CSharedFloatMatrix a(2, 2, 1.0f);
    const CSharedFloatMatrix::Block* cached = nullptr;
    {
        CSharedFloatMatrix old(2, 2);
        cached = old.GetBlockId();
    }
    CSharedFloatMatrix b = a;
    // The first write to the shared handle needs a second 2x2 block and finds the released one in
    // the cache.
    b[0][0] = 3.0f;
    EXPECT_EQ(b.GetBlockId(), cached);
    EXPECT_EQ(b[1][1], 1.0f);   // all elements copied over the stale ones
}

TEST_F(SharedMatrixTest, ResizeKeepsOverlapAndFills)
{
    CSharedFloatMatrix m(2, 2);
    Fill(m, 1.0f);   // 1 2 / 3 4
    const auto* id = m.GetBlockId();
    // Unchanged dimensions make this a no-op: the block stays and the fill value is not used.
    m.Resize(2, 2, -1.0f);
    EXPECT_EQ(m.GetBlockId(), id);
    EXPECT_EQ(m[1][1], 4.0f);

    // Elements keep their row and column, not their position in memory: 3 stays at [1][0] although
    // its flat index goes from 2 to 4. A plain copy of the old storage would put it in the first
    // row.
    m.Resize(3, 4, -1.0f);
    const float expected[3][4] = {{1, 2, -1, -1}, {3, 4, -1, -1}, {-1, -1, -1, -1}};
    ASSERT_EQ(m.GetNumRows(), 3u);
    ASSERT_EQ(m.GetNumCols(), 4u);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], expected[i][j]) << i << "," << j;

    // Shrinking cuts off the second row and keeps 1 2.
    m.Resize(1, 2);
    EXPECT_EQ(m.GetNumElements(), 2u);
    EXPECT_EQ(m[0][1], 2.0f);
    m.Reset();
    EXPECT_EQ(m.GetNumElements(), 0u);
}

TEST_F(SharedMatrixTest, DiagonalsOfAWideMatrix)
{
    CSharedFloatMatrix m(3, 5);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 5; ++j)
            m[i][j] = static_cast<float>(10 * i + j);   // value encodes (row, col)
    // k is the column minus the row: positive k starts in the top row, negative k in the first
    // column. For k = 2 the diagonal runs [0][2], [1][3], [2][4]; for k = -1 it runs [1][0],
    // [2][1]. Offsets 5 and -3 lie just past the corners and give an empty diagonal, not an error.
    struct Case { int k; std::vector<float> values; };
    const Case cases[] = {
        {0, {0, 11, 22}}, {-1, {10, 21}}, {-2, {20}}, {2, {2, 13, 24}}, {4, {4}},
        {5, {}}, {-3, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.GetDiagonal(c.k), c.values) << "k = " << c.k;
        EXPECT_EQ(m.Diagonal(c.k).GetSize(), c.values.size()) << "k = " << c.k;
    }
    CSharedFloatMatrix sq(4, 4);
    EXPECT_EQ(sq.GetDiagonal(0).size(), 4u);
    // Just the corner element [0][3].
    EXPECT_EQ(sq.GetDiagonal(3).size(), 1u);
}

TEST_F(SharedMatrixTest, ValuesAndProducts)
{
    CSharedFloatMatrix a(2, 3);
    Fill(a, 1.0f);   // 1 2 3 / 4 5 6
    EXPECT_EQ(a.Max(), 6.0f);
    EXPECT_EQ(a.Min(), 1.0f);
    EXPECT_EQ(a.Sum(), 21.0f);

    CSharedFloatMatrix b(3, 2);
    Fill(b, 1.0f);   // 1 2 / 3 4 / 5 6
    // Shares a's block until the product is assigned, which also changes the shape to 2x2; a must
    // keep its six values.
    CSharedFloatMatrix p = a;
    p *= b;          // hand-computed: 22 28 / 49 64
    ASSERT_EQ(p.GetNumRows(), 2u);
    ASSERT_EQ(p.GetNumCols(), 2u);
    // 1 * 1 + 2 * 3 + 3 * 5 = 22; the last element is 4 * 2 + 5 * 4 + 6 * 6 = 64.
    EXPECT_EQ(p[0][0], 22.0f);
    EXPECT_EQ(p[0][1], 28.0f);
    EXPECT_EQ(p[1][0], 49.0f);
    EXPECT_EQ(p[1][1], 64.0f);
    EXPECT_EQ(a.Sum(), 21.0f);

    CSharedFloatMatrix self = a;
    self -= a;       // shares a's block: the result is zero, a is untouched
    EXPECT_EQ(self.Sum(), 0.0f);
    EXPECT_EQ(a.Sum(), 21.0f);

    // Selects the elements [1][1] and [1][2] of a as a matrix of their own.
    CSharedFloatMatrix sub(a.SubMatrix(1, 1, 1, 2));
    EXPECT_EQ(sub.GetNumRows(), 1u);
    EXPECT_EQ(sub[0][0], 5.0f);
    EXPECT_EQ(sub[0][1], 6.0f);

    // The outer product of sizes 3 and 2 is 3 x 2, [i][j] = u[i] v[j].
    const CSharedFloatMatrix outer = OuterProduct(std::vector<float>{1, 2, 3}, std::vector<float>{10, -1});
    ASSERT_EQ(outer.GetNumRows(), 3u);
    ASSERT_EQ(outer.GetNumCols(), 2u);
    // A row converts to a vector of its values: 1 * {10, -1} for row 0 and 3 * {10, -1} for row 2.
    EXPECT_EQ(std::vector<float>(outer.Row(0)), (std::vector<float>{10, -1}));
    EXPECT_EQ(std::vector<float>(outer.Row(2)), (std::vector<float>{30, -3}));
    // a minus a matrix of ones: a new matrix; a keeps its values.
    const CSharedFloatMatrix diff = SubtractMatrices(a, CSharedFloatMatrix(2, 3, 1.0f));
    EXPECT_EQ(std::vector<float>(diff.Row(1)), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(a.Sum(), 21.0f);
}

TEST(SharedMatrixDouble, ColumnsAndRows)
{
    CSharedMatrix<double> m(3, 2, 0.0);
    // A column is a writable view as well: the assignment stores into m with a stride of one row
    // and leaves column 0 alone.
    m.Column(1) = std::valarray<double>{1.5, 2.5, 3.5};
    const std::valarray<double> col = m.Column(1);
    EXPECT_EQ(col.size(), 3u);
    EXPECT_EQ(col[2], 3.5);
    EXPECT_EQ(m.At(2, 1), 3.5);
    EXPECT_EQ(m.At(2, 0), 0.0);

    CSharedMatrix<double> shared = m;
    // Writing through a column view has to detach the handle first, like an element write.
    shared.Column(0) = std::valarray<double>{7, 8, 9};
    EXPECT_EQ(m.At(1, 0), 0.0);          // copy-on-write
    EXPECT_EQ(shared.At(1, 0), 8.0);
    // 1.5 / 3 = 0.5 in the block that shared got by the previous write, so m still has 1.5 at that
    // place.
    shared.Row(0)[1] /= 3.0;
    EXPECT_EQ(shared.At(0, 1), 0.5);
    EXPECT_EQ(*m.ElementAt(0, 1), 1.5);
    EXPECT_EQ(CSharedMatrix<double>::GetCacheState().liveBlocks, 2);
}

TEST(SharedMatrixInt, OwnCacheAndCounts)
{
    // Holds the float cache open; otherwise the release of f would empty it and the check for a
    // filled slot 0 would fail.
    CSharedFloatMatrix keepFloat(1, 1);
    {
        CSharedFloatMatrix f(2, 2);
    }
    // Released float blocks never reach the integer cache.
    for (const auto& slot : CSharedIntMatrix::GetCacheState().cacheSlots)
        EXPECT_EQ(slot.block, nullptr);
    EXPECT_NE(CSharedFloatMatrix::GetCacheState().cacheSlots[0].block, nullptr);

    CSharedIntMatrix counts(2, 3);
    // Counting works without a fill value because a new block starts at zero.
    counts[1][2] += 1;
    counts[1][2] += 1;
    counts[0][0] += 1;
    EXPECT_EQ(counts.Max(), 2);
    EXPECT_EQ(counts.Sum(), 3);
    EXPECT_EQ(CSharedIntMatrix::GetCacheState().liveBlocks, 1);
}

} // namespace
