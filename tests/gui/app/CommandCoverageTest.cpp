// Every command of the menus and toolbars, as skmr-commands prints them with a recording open: a
// command has a handler unless it is listed below as still waiting for the subsystem that builds it,
// and the document's file commands are enabled with the recording open.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestWav.h"
#include "commands/CommandIds.h"

namespace {

// Commands whose items are on the menus but whose dialogs or windows are not in the program yet, by
// the subsystem each waits for. A command leaves this table when its subsystem binds its handler.
const std::map<std::string, std::vector<int>>& WaitingCommands()
{
    static const std::map<std::string, std::vector<int>> table = {
        {"events/edit", {ID_EVENT_DELETE_ONE}},
        // The view has no printing: File > Print stays on its menu and toolbar, disabled, for good.
        {"none", {ID_FILE_PRINT}},
    };
    return table;
}

// Items that carry a check mark only: "variable" of Traces > Line width is checked when the traces'
// widths differ and has no command of its own.
const std::set<int> kCoverageCheckOnly = {ID_LINE_WIDTH_VARIABLE};

TEST(CommandCoverage, EveryMenuCommandHasAHandlerUnlessItsSubsystemIsStillToCome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string wav = dir.filePath(QStringLiteral("rec.wav")).toStdString();
    WriteTestWav(wav, 20000);

    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(QStringLiteral(SKMR_COMMANDS), {QString::fromStdString(wav)});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const nlohmann::json out = nlohmann::json::parse(tool.readAllStandardOutput().toStdString());
    EXPECT_EQ(out.at("document").get<std::string>(), "rec.wav");

    std::set<int> waiting;
    for (const auto& [subsystem, ids] : WaitingCommands()) waiting.insert(ids.begin(), ids.end());

    std::map<int, nlohmann::json> byId;
    for (const nlohmann::json& c : out.at("commands")) {
        const int id = c.at("id").get<int>();
        byId[id] = c;
        const bool shown = !c.at("menus").empty() || !c.at("toolbars").empty();
        if (waiting.count(id)) {
            // A command that got its handler leaves the waiting table, so that the check below holds it.
            EXPECT_FALSE(c.at("handler").get<bool>()) << c.at("name").get<std::string>() << " is bound now";
            continue;
        }
        if (!shown || kCoverageCheckOnly.count(id)) continue;
        EXPECT_TRUE(c.at("handler").get<bool>()) << c.at("name").get<std::string>() << " on "
                                                 << (c.at("menus").empty() ? std::string("a toolbar")
                                                                           : c.at("menus")[0].get<std::string>());
    }
    ASSERT_GT(byId.size(), 200u);

    // The document's file commands: on their menus with handlers, enabled with a recording open.
    const std::map<int, std::string> fileCommands = {
        {ID_FILE_SAVE, "File/Save"},
        {ID_FILE_SAVE_AS, "File/Save As..."},
        {ID_FILE_SAVE_LEGACY, "File/Save As Legacy (v10.0)"},
        {ID_FILE_SAVE_ALL, "File/Save all"},
        {ID_FILE_COMMENT, "File/Comment"},
        {ID_FILE_HISTORY, "File/History"},
        {ID_BATCH_CONVERT_TO_TXT, "File/Batch convert to txt"},
        {ID_EVENT_FILE_LOAD, "Event edit/File/Load"},
        {ID_EVENT_FILE_IMPORT, "Event edit/File/Import"},
    };
    for (const auto& [id, path] : fileCommands) {
        ASSERT_TRUE(byId.count(id)) << path;
        const nlohmann::json& c = byId[id];
        EXPECT_TRUE(c.at("handler").get<bool>()) << path;
        EXPECT_TRUE(c.at("enabled").get<bool>()) << path;
        const auto& menus = c.at("menus");
        EXPECT_NE(std::find(menus.begin(), menus.end(), path), menus.end()) << path << ": " << menus.dump();
    }
    // Ctrl+S and the toolbar's button are File > Save.
    const nlohmann::json& save = byId[ID_FILE_SAVE];
    EXPECT_FALSE(save.at("toolbars").empty());
    EXPECT_NE(save.at("keys").dump().find("Ctrl+S"), std::string::npos) << save.at("keys").dump();
    // With no event in the recording, the commands that need events stay disabled though bound.
    EXPECT_TRUE(byId[ID_EVENT_FILE_SAVE].at("handler").get<bool>());
    EXPECT_FALSE(byId[ID_EVENT_FILE_SAVE].at("enabled").get<bool>());
}

} // namespace
