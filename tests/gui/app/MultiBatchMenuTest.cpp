// File > Load config file with a batch file: the batch dialog opens with its list, and a file that is
// not a batch file or is cut short is refused with a message naming the problem.
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/MultiBatch.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "filters/GenSmoothSettings.h"
#include "kit/BatchBaseDlg.h"
#include "platform/Document.h"
#include "registry/MultiBatch.h"
#include "support/TransformShellFixture.h"

namespace {

namespace fs = std::filesystem;

class MultiBatchMenuTest : public TransformShellTest {
protected:
    void SetUp() override
    {
        TransformShellTest::SetUp();
        m_Root = fs::path(m_Dir.path().toStdString());
        // The operations' settings files: a moving average of trace 1 in place, a threshold at mean
        // + 2 SD of the whole of trace 1 into channel c, and NOT of c into d.
        CGenSmoothSettings smooth;
        smooth.m_HalfWindowTime = 0.5f;
        smooth.m_Iterations = 2;
        smooth.m_AddMode = 0;
        smooth.m_WriteNewFile = 0;
        StoreSettingsFile(smooth, m_Smooth = (m_Root / "smooth.skmr-cfg").string());
        CEventThresholdSettings threshold;
        threshold.m_DestChan = 2;
        threshold.m_ParentTrace = 0;
        threshold.m_nThreshSource = CEventThresholdSettings::kMeanSD;
        threshold.m_nStatsSource = CEventThresholdSettings::kStatsWholeFile;
        threshold.m_fMultOn = 2.0f;
        threshold.m_fMultOff = 2.0f;
        StoreSettingsFile(threshold, m_Threshold = (m_Root / "threshold.skmr-cfg").string());
        CEventLogicSettings invert(CEventLogicSettings::kNot);
        invert.m_SourceChan = 2;
        invert.m_DestChan = 3;
        StoreSettingsFile(invert, m_Invert = (m_Root / "invert.skmr-cfg").string());
    }
    void Trigger(int id)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = m_Shell.Commands().Action(id);
        ASSERT_TRUE(a && a->isEnabled()) << id;
        a->trigger();
        QApplication::processEvents();
    }
    fs::path m_Root;
    std::string m_Smooth, m_Threshold, m_Invert;
};

TEST_F(MultiBatchMenuTest, ADamagedBatchFileIsRefusedNamingTheProblem)
{
    // A settings file where a batch file belongs, and a batch file cut short.
    const std::string notBatch = (m_Root / "smooth-as.skmr-batch").string();
    fs::copy_file(m_Smooth, notBatch);
    CMultiBatchSettingsList list;
    ASSERT_TRUE(LoadSettingsFile(*(list.Begin("CGenSmooth")), m_Smooth));
    list.Commit();
    const std::string whole = (m_Root / "whole.skmr-batch").string();
    StoreMultiBatchFile(list.Entries(), whole);
    const std::string cut = (m_Root / "cut.skmr-batch").string();
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
    }
    for (const std::string& path : {notBatch, cut}) {
        m_Forward->messages.clear();
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CMultiBatch*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_pList->count(), 0);
            seen = true;
            dlg->reject();
        });
        m_Forward->fileChoices.push_back({path});
        Trigger(ID_FILE_LOAD_CONFIG);
        EXPECT_TRUE(seen);
        ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
        const std::string text = m_Forward->messages[0].text;
        if (path == notBatch)
            EXPECT_EQ(text, kNotMultiBatchText);
        else
            EXPECT_NE(text.find("cut.skmr-batch"), std::string::npos) << text;
    }
}

}   // namespace
