#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "app/FileTypes.h"
#include "app/FileUtils.h"
#include "app/OperationAborted.h"
#include "app/StdioFile.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(FileUtils, PathStrings)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* extension;
        const char* title;
        const char* noExtension;
    };
    const Case cases[] = {
        {"/data/run.1.dat", "run.1.dat", "/data", ".dat", "run.1", "/data/run.1"},
        {"/data/readme", "readme", "/data", "", "readme", "/data/readme"},
        {"/a.b/file", "file", "/a.b", "", "file", "/a.b/file"},
        {"/top.skmr-dat", "top.skmr-dat", "/", ".skmr-dat", "top", "/top"},
        {"plain.txt", "plain.txt", "", ".txt", "plain", "plain"},
        {"/data/sub/", "", "/data/sub", "", "", "/data/sub/"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(GetPathFileTitle(c.path), c.title) << c.path;
        EXPECT_EQ(RemovePathExtension(c.path), c.noExtension) << c.path;
    }
    EXPECT_EQ(AddPathBackslash(""), "/");
    EXPECT_EQ(AddPathBackslash("/data"), "/data/");
    EXPECT_EQ(AddPathBackslash("/data/"), "/data/");
    EXPECT_EQ(RemovePathBackslash("/data/"), "/data");
    EXPECT_EQ(RemovePathBackslash("/data"), "/data");
    EXPECT_EQ(RemovePathBackslash("/"), "/");
    EXPECT_EQ(CombinePath("/data", "x.dat"), "/data/x.dat");
    EXPECT_EQ(CombinePath("/data/", "/x.dat"), "/data/x.dat");
    EXPECT_EQ(CombinePath("", "x.dat"), "x.dat");
    EXPECT_EQ(AddPathExtension("/d/x", ".txt"), "/d/x.txt");
    EXPECT_EQ(AddPathExtension("/d/x", "txt"), "/d/x.txt");
    EXPECT_EQ(AddPathExtension("/d/x.dat", ".txt"), "/d/x.dat");
    EXPECT_EQ(RenamePathExtension("/d/x.flt", ".skmr-dat"), "/d/x.skmr-dat");
    EXPECT_EQ(RenamePathExtension("/d.e/x", "skmr-hdr"), "/d.e/x.skmr-hdr");
}

TEST(FileUtils, MakeSafeFileName)
{
    std::string name = "a<b>c:d\"e/f\\g|h?i*j";
    EXPECT_TRUE(MakeSafeFileName(name));
    EXPECT_EQ(name, "a_b_c_d_e_f_g_h_i_j");
    std::string fine = "trace 1 (mV) é.txt";
    EXPECT_FALSE(MakeSafeFileName(fine));
    EXPECT_EQ(fine, "trace 1 (mV) é.txt");
}

TEST(FileUtils, IncrementFileNameNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/d/run_0007.dat", "/d/run_0008.dat"},
        {"/d/trace.txt", "/d/trace0001.txt"},
        {"/d/a9999.txt", "/d/a10000.txt"},
        {"/d/0042.dat", "/d/0043.dat"},
        {"/d/x7.dat", "/d/x0008.dat"},
        {"/d/x0000.dat", "/d/x0001.dat"},
        {"/d/x00000123.dat", "/d/x0124.dat"},
        {"/d1/run.2.dat", "/d1/run.0003.dat"},
        {"/d/x99999999999999999999.dat", "/d/x100000000000000000000.dat"},
    };
    CScriptedHost host;
    for (const auto& [in, out] : cases) {
        std::string path = in;
        EXPECT_TRUE(IncrementFileNameNumber(path)) << in;
        EXPECT_EQ(path, out);
    }
    EXPECT_TRUE(host.messages.empty());
    for (const char* in : {"/d/noext", "/d.x/noext"}) {
        std::string path = in;
        EXPECT_FALSE(IncrementFileNameNumber(path));
        EXPECT_EQ(path, in);
        EXPECT_EQ(host.LastMessage(), "Filename has no extension, cannot increment it with this function.");
        EXPECT_EQ(host.messages.back().type, unsigned(MB_ICONSTOP));
    }
}

TEST(FileUtils, TemporaryAndUniqueNames)
{
    TempDir dir;
    std::set<std::string> made;
    for (int i = 0; i < 5; ++i) {
        const std::string temp = MakeTempFileNameBeside(dir.File("x.dat"));
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(GetPathFolder(temp), dir.Path().string());
        EXPECT_TRUE(std::regex_match(GetPathFileName(temp), std::regex("\\.x\\.dat\\.[0-9]+-[0-9a-f]{12}\\.tmp")))
            << temp;
        EXPECT_TRUE(fs::is_regular_file(temp));
        EXPECT_EQ(fs::file_size(temp), 0u);
        made.insert(temp);
    }
    EXPECT_EQ(made.size(), 5u);
    CScriptedHost host;
    EXPECT_EQ(MakeTempFileNameBeside(dir.File("missing/x.dat")), "");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.traces.size(), 1u);

    const std::string x = dir.File("x.dat");
    EXPECT_EQ(MakeUniqueFileName(x), dir.File("x_0001.dat"));
    TempDir::WriteAll(dir.File("x_0001.dat"), "");
    EXPECT_EQ(MakeUniqueFileName(x), dir.File("x_0002.dat"));
    EXPECT_EQ(MakeUniqueFileName(dir.File("y")), dir.File("y_0001"));
}

TEST(FileUtils, UniqueNameGivesEmptyWhenAllAreTaken)
{
    TempDir dir;
    for (int i = 1; i <= 9998; ++i) TempDir::WriteAll(dir.File(StrFormat("z_%04d.dat", i)), "");
    EXPECT_EQ(MakeUniqueFileName(dir.File("z.dat")), "");
}

TEST(FileUtils, OpenNewDataFile)
{
    CScriptedHost host;
    {
        CFile file;
        ASSERT_TRUE(OpenNewNativeDataFile(file));
        const std::string path = file.GetFilePath();
        EXPECT_EQ(AddPathBackslash(GetPathFolder(path)), AddPathBackslash(fs::temp_directory_path().string()));
        EXPECT_TRUE(std::regex_match(GetPathFileName(path), std::regex("dat[0-9A-F]{4}\\.tmp")));
        EXPECT_FALSE(FileExists(path));   // nameless: nothing is left if the process dies
        file.Write("abcd", 4);
        file.SeekToBegin();
        char back[4] = {};
        EXPECT_EQ(file.Read(back, 4), 4u);   // opened for reading too
        EXPECT_EQ(std::string(back, 4), "abcd");
        file.Close();
        EXPECT_FALSE(FileExists(path));
    }
    TempDir dir;
    {
        CFile file;
        EXPECT_FALSE(AskNewNativeDataFile(file, "New file name"));   // Cancel: no message
        EXPECT_TRUE(host.messages.empty());
        host.fileChoices.push_back({dir.File("new.skmr-dat")});
        ASSERT_TRUE(AskNewNativeDataFile(file, "New file name"));
        file.Write("x", 1);
        EXPECT_EQ(CloseFileReportError(file), dir.File("new.skmr-dat"));
        EXPECT_EQ(TempDir::ReadAll(dir.File("new.skmr-dat")), "x");
    }
    {
        CFile file;
        host.fileChoices.push_back({dir.File("no/such/folder.skmr-dat")});
        EXPECT_FALSE(AskNewNativeDataFile(file, ""));
        EXPECT_EQ(host.LastMessage(), "Couldn't open file");
    }
    {
        // A temporary folder path of 246 characters or more is refused.
        const char* old = std::getenv("TMPDIR");
        const std::string saved = old ? old : "";
        const std::string longDir = dir.File(std::string(250 - dir.Path().string().size(), 'L'));
        fs::create_directory(longDir);
        setenv("TMPDIR", longDir.c_str(), 1);
        CFile file;
        EXPECT_FALSE(OpenNewNativeDataFile(file));
        EXPECT_EQ(host.LastMessage(), "Couldn't find path to temporary directory");
        if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
        EXPECT_TRUE(fs::is_empty(longDir));
    }
}

TEST(FileUtils, TextFiles)
{
    TempDir dir;
    CScriptedHost host;
    const std::string path = dir.File("t.txt");
    {
        CStdioFile file;
        ASSERT_TRUE(OpenTextFileForWrite(file, "Save", path));
        std::string big;
        for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";   // beyond one buffer
        file.WriteString(big);
        file.WriteString("last\n");
        file.Close();
    }
    // Text mode: a lone line feed is written as "\r\n", an explicit "\r\n" stays single.
    const std::string written = TempDir::ReadAll(path);
    EXPECT_EQ(written.substr(0, 16), "line 0\r\nline 1\r\n");
    EXPECT_EQ(written.substr(written.size() - 6), "last\r\n");
    EXPECT_EQ(written.find("\r\r"), std::string::npos);
    {
        CStdioFile file;
        host.fileChoices.push_back({path});
        ASSERT_TRUE(OpenTextFileForRead(file, "Open"));
        std::string line;
        int n = 0;
        while (file.ReadString(line) && line != "last") {
            ASSERT_EQ(line, "line " + std::to_string(n));
            ++n;
        }
        EXPECT_EQ(n, 5000);
        EXPECT_EQ(line, "last");
        EXPECT_FALSE(file.ReadString(line));
    }
    // A write that is abandoned leaves the former file whole and no temporary behind.
    {
        CStdioFile file;
        ASSERT_TRUE(OpenTextFileForWrite(file, "", path));
        file.WriteString("partial");
    }
    EXPECT_EQ(TempDir::ReadAll(path).substr(0, 8), "line 0\r\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});

    CStdioFile file;
    EXPECT_FALSE(OpenCsvFileForRead(file, "Open"));   // Cancel
    EXPECT_TRUE(host.messages.empty());
    host.fileChoices.push_back({dir.File("missing.csv")});
    EXPECT_FALSE(OpenCsvFileForRead(file, "Open"));
    EXPECT_EQ(host.LastMessage(), "Failed to open file.");
    EXPECT_FALSE(OpenTextFileForWrite(file, "", dir.File("no/such.txt")));
    EXPECT_EQ(host.LastMessage(), "Couldn't open file");
}

TEST(FileUtils, SelectFilesToProcess)
{
    CScriptedHost host;
    EXPECT_TRUE(SelectFilesToProcess("").empty());
    host.fileChoices.push_back({"/d/b.smr", "/d/a.abf"});
    EXPECT_EQ(SelectFilesToProcess("x|*.x||"), (std::vector<std::string>{"/d/b.smr", "/d/a.abf"}));
}

TEST(FileUtils, RemoveFileAndHeaders)
{
    TempDir dir;
    CScriptedHost host;
    const std::string data = dir.File("r.skmr-dat");
    for (const char* name : {"r.skmr-dat", "r.skm", "r.skmr-hdr", "r.txt"}) TempDir::WriteAll(dir.File(name), "x");
    EXPECT_TRUE(RemoveFileAndHeaders(data));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"r.txt"});
    EXPECT_TRUE(RemoveFileAndHeaders(data));   // nothing there: nothing to do
    EXPECT_TRUE(host.messages.empty());

    // A data file that cannot be removed (here a folder) stops before the headers.
    fs::create_directory(data);
    TempDir::WriteAll(dir.File("r.skmr-hdr"), "h");
    EXPECT_FALSE(RemoveFileAndHeaders(data));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "Unable to overwrite existing file r.skmr-dat.\nIf the file is open, close it "
                                     "and re-save, or save to a different file name.");
    EXPECT_EQ(host.messages[1].type, unsigned(MB_ICONSTOP));
    EXPECT_TRUE(FileExists(dir.File("r.skmr-hdr")));

    fs::remove(data);
    fs::remove(dir.File("r.skmr-hdr"));
    fs::create_directory(dir.File("r.skmr-hdr"));
    host.messages.clear();
    EXPECT_FALSE(RemoveFileAndHeaders(data));
    EXPECT_EQ(host.LastMessage(), "Unable to remove existing header file r.skmr-hdr.\nIf the file is open, close "
                                  "it and re-save, or save to a different file name.");
}

TEST(FileUtils, DeleteDataFile)
{
    TempDir dir;
    const std::string kQuestion =
        "You are about to delete file %s.\nIf this is not what you want (e.g. this is a raw acquisition file), you "
        "must abort the program. \nThis should not happen; please inform the author.\nAbort?";
    CScriptedHost host;
    // The three temporary and native extensions go without a question (exact case).
    for (const char* name : {"a.flt", "a.tmp", "a.skmr-dat"}) {
        TempDir::WriteAll(dir.File(name), "x");
        DeleteDataFile(dir.File(name));
        EXPECT_FALSE(FileExists(dir.File(name)));
    }
    EXPECT_TRUE(host.messages.empty());

    struct Case {
        const char* name;
        int answer;
        bool deleted;
    };
    const Case cases[] = {{"rec.skmr-rec", IDNO, true}, {"rec.skmr-rec", IDYES, false}, {"UP.FLT", IDNO, true}};
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        TempDir::WriteAll(path, "raw");
        host.messages.clear();
        host.answers.push_back(c.answer);
        if (c.deleted) {
            DeleteDataFile(path);
        } else {
            EXPECT_THROW(DeleteDataFile(path), COperationAborted);
        }
        EXPECT_EQ(FileExists(path), !c.deleted) << c.name;
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, StrFormat(kQuestion.c_str(), path.c_str()));
        EXPECT_EQ(host.messages[0].type, unsigned(MB_YESNO | MB_ICONSTOP));
    }

    EXPECT_THROW(DeleteDataFile(dir.File("gone.tmp")), CFileException);
    DeleteFileIfExists(dir.File("gone.tmp"));   // nothing there: nothing happens
    TempDir::WriteAll(dir.File("here.tmp"), "");
    DeleteFileIfExists(dir.File("here.tmp"));
    EXPECT_FALSE(FileExists(dir.File("here.tmp")));
}

TEST(FileUtils, CloseAndRemoveReportsAndGoesOn)
{
    TempDir dir;
    CScriptedHost host;
    const std::string path = dir.File("c.tmp");
    CFile file(path, CFile::modeCreate | CFile::modeReadWrite);
    fs::remove(path);   // already gone: the removal fails and is reported
    CloseAndRemoveFile(file);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, StrFormat("File %120s cannot be deleted\n", path.c_str()));
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONSTOP));
}

TEST(FileTypes, TheFilterListsAreDerivedFromTheOneTable)
{
    // The texts the file dialogs have always shown.
    EXPECT_EQ(AllRecognisedTypesFilter(),
              "All recognised types|*.mcd;*.skmr-dat;*.skmr-rec;*.abf;*.axgx;*.axgd;*.cfs;*.smr;*.smrx;*.prm;*.bfr;"
              "*.txt;*.asc;*.csv;*.bin;*.vet;*.wav;*.flt;*.edf;*.mat;*.wdq;*.dtx;*.dtb|"
              "Skelmora native (*.skmr-dat)|*.skmr-dat|Skelmora recording (*.skmr-rec)|*.skmr-rec|"
              "Axon gap-free (*.abf)|*.abf|MultiChannel (*.mcd)|*.mcd|Axograph (*.axgx)|*.axgx|"
              "Axograph (*.axgd)|*.axgd|CED Signal (*.cfs)|*.cfs|CED Spike 2 (*.smr)|*.smr|"
              "CED Spike 2 64-bit (*.smrx)|*.smrx|EGAA ECR (*.prm)|*.prm|Vorl Scope (*.bfr)|*.bfr|"
              "txt (*.txt)|*.txt|ASCII txt (*.asc)|*.asc|comma-separated value txt (*.csv)|*.csv|"
              "Raw binary (*.bin)|*.bin|Wintrontech [*.vet]|*.vet|Audio wav (*.wav)|*.wav|"
              "legacy Skelmora (*.flt)|*.flt|European Data Format (*.edf)|*.edf|DataQ (*.wdq)|*.wdq|"
              "PicoScope mat (*.mat)|*.mat|Skelmora DataTranslation (*.dtx)|*.dtx||");
    EXPECT_EQ(
        FileTypesFilter("All convertible types", kFileUseBatchConverts),
        "All convertible types|*.mcd;*.skmr-dat;*.skmr-rec;*.abf;*.axgx;*.axgd;*.cfs;*.smr;*.smrx;*.prm;*.bfr;*.vet;"
        "*.wav;*.flt;*.edf;*.mat;*.wdq;*.dtx;*.dtb|Skelmora native (*.skmr-dat)|*.skmr-dat|Skelmora recording "
        "(*.skmr-rec)|*.skmr-rec|Axon gap-free (*.abf)|*.abf|MultiChannel (*.mcd)|*.mcd|Axograph "
        "(*.axgx)|*.axgx|Axograph "
        "(*.axgd)|*.axgd|CED Signal (*.cfs)|*.cfs|CED Spike 2 (*.smr)|*.smr|CED Spike 2 64-bit (*.smrx)|*.smrx|EGAA "
        "ECR "
        "(*.prm)|*.prm|Vorl Scope (*.bfr)|*.bfr|Wintrontech [*.vet]|*.vet|Audio wav (*.wav)|*.wav|legacy Skelmora "
        "(*.flt)|*.flt|European Data Format (*.edf)|*.edf|DataQ (*.wdq)|*.wdq|PicoScope mat (*.mat)|*.mat|Skelmora "
        "DataTranslation (*.dtx)|*.dtx||");
    // Extensions are unique and found in any case.
    for (const SFileType& t : FileTypes()) EXPECT_EQ(FindFileType(t.m_Extension), &t) << t.m_Extension;
    ASSERT_NE(FindFileType(".WDQ"), nullptr);
    EXPECT_STREQ(FindFileType(".WDQ")->m_DocClass, "CDataQDoc");
    EXPECT_EQ(FindFileType(".xyz"), nullptr);
}
