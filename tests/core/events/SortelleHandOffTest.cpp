// The hand-off of points to the outside clustering application, against a stand-in for the
// application's automation server: the data it receives, the partition read back as zero-based
// cluster numbers, and each way the hand-off gives nothing.
#include <gtest/gtest.h>

#include "sorting/SortelleHandOff.h"
#include "support/ScriptedHost.h"

namespace {

struct SServer {
    std::string text;
    int cols = -1, rows = -1;
    std::vector<float> values;
    int partitionCalls = 0;
    int ok = 1;
    std::vector<int> partition;
};

class CFakeSortelle : public ISortelleAutomation {
public:
    explicit CFakeSortelle(SServer& s) : m_s(s) {}
    void SendData(const std::string& text, int cols, int rows, const std::vector<float>& values) override
    {
        m_s.text = text;
        m_s.cols = cols;
        m_s.rows = rows;
        m_s.values = values;
    }
    int GetPartition(std::vector<int>& clusters) override
    {
        ++m_s.partitionCalls;
        clusters = m_s.partition;
        return m_s.ok;
    }

private:
    SServer& m_s;
};

struct SortelleHandOffTest : ::testing::Test {
    CScriptedHost host;
    SServer server;
    std::string progId;
    CSharedFloatMatrix points{4, 2};
    void SetUp() override
    {
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 2; ++c) points[r][c] = float(10 * r + c) + 0.5f;
        SetSortelleActivator([this](const std::string& id) {
            progId = id;
            return std::make_unique<CFakeSortelle>(server);
        });
    }
    void TearDown() override { SetSortelleActivator({}); }
};

TEST_F(SortelleHandOffTest, SendsTheRowsAndReadsBackZeroBasedClusters)
{
    server.partition = {1, 2, 2, 1};
    host.answers.push_back(IDOK);
    EXPECT_EQ(ExportToSortelle(points), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(progId, "Sortelle.Application");
    EXPECT_EQ(server.text, "data.txt");
    EXPECT_EQ(server.cols, 2);
    EXPECT_EQ(server.rows, 4);
    EXPECT_EQ(server.values, (std::vector<float>{0.5f, 1.5f, 10.5f, 11.5f, 20.5f, 21.5f, 30.5f, 31.5f}));
    ASSERT_EQ(host.messages.size(), 1u);   // the prompt only
    EXPECT_EQ(host.messages[0].type, unsigned(MB_OKCANCEL));
}

TEST_F(SortelleHandOffTest, FourteenClustersShareNoColourFifteenDo)
{
    CSharedFloatMatrix many(15, 1);
    for (int n : {14, 15}) {
        server.partition.clear();
        for (int i = 0; i < 15; ++i) server.partition.push_back(1 + i % n);
        host.messages.clear();
        host.answers.push_back(IDOK);
        const std::vector<int> ids = ExportToSortelle(many);
        ASSERT_EQ(ids.size(), 15u);
        EXPECT_EQ(*std::max_element(ids.begin(), ids.end()), n - 1);
        EXPECT_EQ(host.messages.size(), n == 14 ? 1u : 2u) << n;
    }
    EXPECT_EQ(host.LastMessage(), "There are so many clusters that some will show in the same colour.");
}

TEST_F(SortelleHandOffTest, EachFailureGivesNothing)
{
    // Cancel at the prompt: the partition is not asked for.
    host.answers.push_back(IDCANCEL);
    EXPECT_TRUE(ExportToSortelle(points).empty());
    EXPECT_EQ(server.partitionCalls, 0);
    // The application gives no partition.
    server.ok = 0;
    host.answers.push_back(IDOK);
    EXPECT_TRUE(ExportToSortelle(points).empty());
    EXPECT_EQ(server.partitionCalls, 1);
    // It gives another number of items than were sent.
    server.ok = 1;
    server.partition = {1, 2, 1};
    host.answers.push_back(IDOK);
    EXPECT_TRUE(ExportToSortelle(points).empty());
    EXPECT_EQ(host.LastMessage(), "There are 4 items in graph, but Sortelle returned 3 items. Abandoning");
    // No application to activate (as where there is no automation).
    SetSortelleActivator({});
    EXPECT_TRUE(ExportToSortelle(points).empty());
    EXPECT_EQ(host.LastMessage(), "Failed to activate Sortelle through OLE automation");
}

}   // namespace
