/*
 * Checks that a settings block survives storing and loading, in memory and in files, and that a
 * registry can create the right settings class from a name or from a file. A stored block opens
 * with the class name, then the base's head, then the derived level, and loading follows the same
 * path. A name that differs from the reader's own sets a mismatch flag, on which the derived level
 * leaves its fields alone. The registry tests build on this name: it picks the factory for a
 * file's contents.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "support/TempDir.h"
#include "app/BatchBaseSettings.h"
#include "app/SettingsRegistry.h"
#include "platform/Archive.h"
#include "support/ScriptedHost.h"

namespace {

// A level block shaped like the transform base's: schema 1, a description, an append flag.
class CTestTransformSettings : public CBatchBaseSettings {
public:
    explicit CTestTransformSettings(std::string name = "CGenSmooth") : m_name(std::move(name)) { m_BatchName = "Smooth"; }
    std::string GetRuntimeClassName() const override { return m_name; }
    void Serialize(CArchive& ar) override
    {
        // The base must come first in both directions: storing puts the name and head ahead of
        // this level, and loading sets m_LoadMismatch, which decides below whether the level is
        // read at all.
        CBatchBaseSettings::Serialize(ar);
        if (ar.IsStoring()) {
            ar << std::int32_t(1);
            ar.WriteString(m_Description);
            ar << std::int32_t(m_Append);
        } else if (!m_LoadMismatch) {
            (void)ar.Get<std::int32_t>();
            // Values carry no field names in the archive, so the reads must keep the order of the
            // writes above: schema, description, append flag.
            m_Description = ar.ReadString();
            m_Append = ar.Get<std::int32_t>();
        }
    }
    std::string m_Description = "smoothed";
    int m_Append = 0;

private:
    std::string m_name;
};

// Returns the stored bytes of s. The inner scope ends the archive's life before the memory file
// gives up its buffer.
std::vector<std::uint8_t> Store(CBatchBaseSettings& s)
{
    CMemFile mem;
    {
        CArchive ar(mem, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    return mem.Detach();
}

} // namespace

TEST(BatchBaseSettings, GoldenBytesOfHeadAndOneLevel)
{
    CTestTransformSettings s("CAb");
    s.m_Batch = 1;
    s.m_Description = "d";
    s.m_Append = 2;
    // The string's length byte counts characters, not bytes: 3 for "CAb", which then takes six
    // bytes. The whole block is 10 + 4 + 4 + 4 + 6 + 4 = 32 bytes.
    const std::vector<std::uint8_t> expected = {
        0xFF, 0xFE, 0xFF, 0x03, 'C', 0, 'A', 0, 'b', 0,   // class name as archive string
        1, 0, 0, 0,                                      // head schema
        1, 0, 0, 0,                                      // batch flag
        1, 0, 0, 0,                                      // level schema
        0xFF, 0xFE, 0xFF, 0x01, 'd', 0,                  // description
        2, 0, 0, 0,                                      // append flag
    };
    EXPECT_EQ(Store(s), expected);
}

TEST(BatchBaseSettings, FileRoundTripRestoresEveryField)
{
    TempDir dir;
    const std::string path = dir.File("smooth.skmr-cfg");
    CTestTransformSettings a;
    a.m_Batch = 1;
    // The umlauts lie outside ASCII, so a lossy text conversion on either way would show in the
    // comparison below.
    a.m_Description = "Glättung über 5 Punkte";
    a.m_Append = 1;
    StoreSettingsFile(a, path);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"smooth.skmr-cfg"});   // no temporary left behind
    EXPECT_EQ(ReadSettingsClassName(path), "CGenSmooth");

    CScriptedHost host;
    CTestTransformSettings b;
    ASSERT_TRUE(LoadSettingsFile(b, path));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(b.m_LoadMismatch);
    EXPECT_EQ(b.m_Batch, 1);
    EXPECT_EQ(b.m_Description, a.m_Description);
    EXPECT_EQ(b.m_Append, 1);
}

TEST(BatchBaseSettings, FileOfAnotherClassIsRefusedAndChangesNothing)
{
    struct Case { const char* writer; const char* named; };
    // A block stored with an empty class name is refused too, and the message then puts "no
    // identifier" where the name would stand.
    const Case cases[] = {{"CDebuzz", "CDebuzz"}, {"", "no identifier"}};
    for (const Case& c : cases) {
        CTestTransformSettings other(c.writer);
        other.m_Batch = 1;
        other.m_Description = "other";
        CMemFile mem(Store(other));

        CScriptedHost host;
        CTestTransformSettings s;
        CArchive ar(mem, CArchive::load);
        s.Serialize(ar);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.LastMessage(), std::string("Unrecognized configuration file format. Expected CGenSmooth but read ") +
                                          c.named + ".");
        // The mask keeps the icon bits of the message box type and ignores its button bits.
        EXPECT_EQ(host.messages[0].type & 0xF0, unsigned(MB_ICONERROR));
        EXPECT_TRUE(s.m_LoadMismatch);
        // The foreign block held batch flag 1 and the description "other", so 0 and "smoothed"
        // show that neither its head nor its level was taken over.
        EXPECT_EQ(s.m_Batch, 0);
        EXPECT_EQ(s.m_Description, "smoothed");
    }
}

TEST(BatchBaseSettings, MissingAndDamagedFiles)
{
    TempDir dir;
    CScriptedHost host;
    CTestTransformSettings s;
    EXPECT_FALSE(LoadSettingsFile(s, dir.File("none.skmr-cfg")));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadSettingsClassName(dir.File("none.skmr-cfg")), "");

    // A file cut inside the level block: the archive refuses it, the head read before stays loaded.
    CTestTransformSettings a;
    a.m_Batch = 1;
    std::vector<std::uint8_t> bytes = Store(a);
    // Cuts the four-byte append flag in half: head and description are still complete, and the
    // read of the flag is the one that throws.
    bytes.resize(bytes.size() - 2);
    const std::string path = dir.File("cut.skmr-cfg");
    TempDir::WriteAll(path, std::string(bytes.begin(), bytes.end()));
    EXPECT_THROW(LoadSettingsFile(s, path), CArchiveException);
    // A throw does not roll back: s keeps what was loaded before the cut, so a caller that catches
    // the exception holds a partly loaded object.
    EXPECT_EQ(s.m_Batch, 1);
}

TEST(BatchBaseSettings, LogHeaderOpensWithStartAndBatchName)
{
    CTestTransformSettings s;
    const std::string h = s.GetLogHeader();
    EXPECT_EQ(h.rfind("START\r\n", 0), 0u);
    // "Smooth" and the line end make the 8 characters compared.
    EXPECT_EQ(h.substr(h.size() - 8), "Smooth\r\n");
}

TEST(SettingsRegistry, CreatesSettingsByClassNameAndFromFile)
{
    CSettingsRegistry& reg = CSettingsRegistry::Instance();
    reg.Register("CGenSmooth", [] { return std::make_unique<CTestTransformSettings>(); });
    EXPECT_TRUE(reg.Contains("CGenSmooth"));
    EXPECT_EQ(reg.Create("CNoSuchDialog"), nullptr);
    auto made = reg.Create("CGenSmooth");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClassName(), "CGenSmooth");

    TempDir dir;
    CTestTransformSettings a;
    a.m_Batch = 1;
    a.m_Append = 1;
    StoreSettingsFile(a, dir.File("a.skmr-cfg"));
    auto loaded = reg.CreateFromFile(dir.File("a.skmr-cfg"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Batch, 1);
    // The downcast is valid because the factory registered under this name makes exactly this
    // type.
    EXPECT_EQ(static_cast<CTestTransformSettings&>(*loaded).m_Append, 1);

    CTestTransformSettings unknown("CUnregistered");
    StoreSettingsFile(unknown, dir.File("u.skmr-cfg"));
    // The file itself is well formed; it yields null because no factory is registered for the name
    // it holds.
    EXPECT_EQ(reg.CreateFromFile(dir.File("u.skmr-cfg")), nullptr);
}

TEST(SettingsRegistry, AddRegistersByTheClassOwnNameAndRefusesASecondClaim)
{
    struct CDespikeSettings : CTestTransformSettings {
        CDespikeSettings() : CTestTransformSettings("CDespikeTest") {}
    };
    // Reports the same class name as the type above, so only the dynamic type can tell which of
    // the two the registry made.
    struct CImpostorSettings : CTestTransformSettings {
        CImpostorSettings() : CTestTransformSettings("CDespikeTest") {}
        int m_Extra = 7;
    };
    // A registry of the test's own: the program's one lives as long as the process, so a class added
    // to it would still be there when the test runs again (--gtest_repeat) and the first Add would fail.
    CSettingsRegistry reg;
    reg.Add<CDespikeSettings>();
    auto made = reg.Create("CDespikeTest");
    ASSERT_NE(dynamic_cast<CDespikeSettings*>(made.get()), nullptr);
    EXPECT_THROW(reg.Add<CImpostorSettings>(), std::logic_error);
    EXPECT_NE(dynamic_cast<CDespikeSettings*>(reg.Create("CDespikeTest").get()), nullptr);   // the first stands
}
