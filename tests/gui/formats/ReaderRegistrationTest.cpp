// The format readers in the shell: every class of the format registry joins its templates and the
// document factory; files open by extension whatever its case; the reader dialogs answer in a real
// open; Set binary defaults; the new-view settings at start-up and their taking in the template
// open mode.
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <cctype>
#include <cstring>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "doc/ViewTemplateSettings.h"
#include "formats/BinaryDoc.h"
#include "formats/BinaryFormat.h"
#include "formats/FileDetails.h"
#include "formats/FormatRegistry.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderDialogs.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/SmallRecording.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void PutLE(std::string& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// A 16-bit mono PCM file at 1,000 samples per second holding samples.
std::string Wav16(const std::vector<std::int16_t>& samples)
{
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::string w = "RIFF";
    PutLE(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);      // PCM
    PutLE(w, 1, 2);      // channels
    PutLE(w, 1000, 4);   // samples per second
    PutLE(w, 2000, 4);   // bytes per second
    PutLE(w, 2, 2);      // block alignment
    PutLE(w, 16, 2);     // bits
    w += "data";
    PutLE(w, dataBytes, 4);
    for (std::int16_t s : samples) PutLE(w, std::uint16_t(s), 2);
    return w;
}

// Interleaved 16-bit frames.
std::string Int16Frames(const std::vector<std::int16_t>& values)
{
    std::string b;
    for (std::int16_t v : values) PutLE(b, std::uint16_t(v), 2);
    return b;
}

// The shell with the program's own classes only (no test documents).
class ReaderShellTest : public ShellTest {
protected:
    ReaderShellTest() { m_Register = nullptr; }
    std::string Path(const std::string& name) const { return (fs::path(m_Dir.path().toStdString()) / name).string(); }
};

TEST_F(ReaderShellTest, EveryRegistryClassJoinsItsTemplatesTheFilterAndTheFactory)
{
    CDocManager& m = m_Shell.DocManager();
    const QString filter = m.GetOpenFilter();
    ASSERT_FALSE(FormatReaders().empty());
    for (const CFormatReader& r : FormatReaders()) {
        SCOPED_TRACE(r.m_DocClass);
        // The class is registered under its run-time name and makes a document of that class.
        const DocCreator create = m.FindDocClass(r.m_DocClass);
        ASSERT_TRUE(create);
        std::unique_ptr<CDocument> made = create();
        ASSERT_NE(made->AsDataDoc(), nullptr);
        EXPECT_STREQ(made->AsDataDoc()->GetRuntimeClassName(), r.m_DocClass);

        for (const CFormatReader::cType& t : r.m_Types) {
            SCOPED_TRACE(t.m_Extension);
            const std::string upper = "/data/RUN" + Upper(t.m_Extension);
            if (*t.m_FilterName) {
                // File Open, dropped files and the command line: the template of that extension,
                // whatever its case, and File Open offers it.
                CDocTemplate* tmpl = m.MatchTemplate(upper);
                ASSERT_NE(tmpl, nullptr);
                EXPECT_STREQ(tmpl->GetSpec().docClass, r.m_DocClass);
                EXPECT_TRUE(EqualNoCase(tmpl->GetSpec().extension, t.m_Extension));
                EXPECT_TRUE(filter.contains(QStringLiteral("*") + QString::fromLatin1(t.m_Extension)));
            }
            // The document factory's own list, where it names the extension, leads to the class.
            for (const CDocFactory::SEntry& e : CDocFactory::ExtensionTable())
                if (EqualNoCase(e.extension, t.m_Extension)) {
                    EXPECT_STREQ(e.docClass, r.m_DocClass);
                }
        }
    }
    // An extension no template claims still goes to the first template, as before.
    ASSERT_FALSE(m.GetTemplates().empty());
    EXPECT_EQ(m.MatchTemplate("/data/run.xyz"), m.GetTemplates().front().get());
    // The templates keep their registration order.
    int last = -1;
    for (const auto& t : m.GetTemplates()) {
        const auto& specs = CDocManager::StandardTemplates();
        const auto it = std::find_if(specs.begin(), specs.end(), [&](const SDocTemplateSpec& s) {
            return s.resourceId == t->GetSpec().resourceId && std::strcmp(s.viewClass, t->GetSpec().viewClass) == 0 &&
                   std::strcmp(s.extension, t->GetSpec().extension) == 0;
        });
        ASSERT_NE(it, specs.end());
        EXPECT_GT(int(it - specs.begin()), last);
        last = int(it - specs.begin());
    }
}

TEST_F(ReaderShellTest, FilesOpenByExtensionInAnyCaseThroughTheShellAndTheFactory)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedReaderDialogs dialogs;
    CScriptedReaderQuestions questions;
    const std::string edfFixture = skmtest::FixturesDir() + "/edf/short_psg.edf";
    ASSERT_TRUE(fs::exists(edfFixture));
    struct SSample {
        const char* shellName;     // opened as File Open does
        const char* factoryName;   // opened by the document factory (empty: it has no entry)
        std::string bytes;
        const char* docClass;
        int traces;
    };
    const SSample samples[] = {
        {"TONE.WAV", "tone2.Wav", Wav16({0, 100, -100, 32767}), "CWavDoc", 1},
        {"TABLE.CSV", "table2.Csv", "1,2\n3,4\n5,6\n", "CAscDoc", 2},
        {"NOTES.TXT", "", "1\t2\t3\n4\t5\t6\n", "CAscDoc", 3},
        {"RAW.BIN", "raw2.Bin", Int16Frames({1, 2, 3, 4}), "CBinaryDoc", 1},
        {"SLEEP.EDF", "sleep2.Edf", "", "CEDFDoc", 7},
    };
    for (const SSample& s : samples) {
        SCOPED_TRACE(s.shellName);
        for (const char* name : {s.shellName, s.factoryName}) {
            if (!*name) continue;
            if (s.bytes.empty()) fs::copy_file(edfFixture, Path(name));
            else WriteBytes(Path(name), s.bytes);
        }
        m_Host->messages.clear();
        CDocument* doc = m_Shell.OpenDocumentFile(Path(s.shellName));
        ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
        ASSERT_NE(doc->AsDataDoc(), nullptr);
        EXPECT_STREQ(doc->AsDataDoc()->GetRuntimeClassName(), s.docClass);
        EXPECT_EQ(doc->AsDataDoc()->GetNumTraces(), s.traces);
        EXPECT_STREQ(m_Shell.DocManager().GetTemplateOf(doc)->GetSpec().docClass, s.docClass);
        EXPECT_EQ(doc->GetPathName(), Path(s.shellName));   // the path as given, never lower-cased
        if (!*s.factoryName) {
            // No entry in the factory's list: refused by name, as the list says.
            EXPECT_EQ(m_Shell.Factory().FindOrCreateDocument(Path("other.txt")), nullptr);
            continue;
        }
        bool opened = false;
        CDocument* temp = m_Shell.Factory().FindOrCreateDocument(Path(s.factoryName), &opened);
        ASSERT_NE(temp, nullptr) << m_Host->LastMessage();
        EXPECT_TRUE(opened);
        EXPECT_STREQ(temp->AsDataDoc()->GetRuntimeClassName(), s.docClass);
        m_Shell.Factory().CloseTempDocument(temp);
    }
    EXPECT_EQ(m_Shell.MainFrame()->GetChildFrames().size(), int(std::size(samples)));
}

TEST_F(ReaderShellTest, ARawBinaryOpenAsksItsLayoutAndShowsItsDetailsInTheQtDialogs)
{
    const std::vector<std::int16_t> frames = {10, -20, 30, -40, 50, -60};
    WriteBytes(Path("pair.bin"), Int16Frames(frames));
    BinaryDefaults = CBinaryFormatSettings{1, 1.0f, kBinaryInt16, 0};
    QuietOpen = 0;

    QString detailsTitle, detailsTraces, detailsSamples;
    bool cancelShown = false;
    WhenShown<CBinaryFormat>([&](CBinaryFormat* dlg) {
        dlg->TracesEdit()->setText(QStringLiteral("2"));
        dlg->IntervalEdit()->setText(QStringLiteral("0.5"));
        dlg->TypeButton(kBinaryInt16)->setChecked(true);
        // The details dialog follows once the layout is taken.
        WhenShown<CFileDetails>([&](CFileDetails* details) {
            detailsTitle = details->windowTitle();
            detailsTraces = details->TracesEdit()->text();
            detailsSamples = details->SamplesEdit()->text();
            cancelShown = details->CancelButton()->isVisibleTo(details);
            details->NoShowAgainCheck()->setChecked(true);
            details->OkButton()->click();
        });
        dlg->OkButton()->click();
    });
    CDocument* doc = m_Shell.OpenDocumentFile(Path("pair.bin"));
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    CDataDoc* data = doc->AsDataDoc();
    EXPECT_EQ(data->GetNumTraces(), 2);
    EXPECT_EQ(data->GetNumSamples(0), 3);
    EXPECT_DOUBLE_EQ(data->GetSampleInterval(), 0.5);
    EXPECT_EQ(detailsTitle, QStringLiteral("File Information"));
    EXPECT_EQ(detailsTraces, QStringLiteral("2"));
    EXPECT_EQ(detailsSamples, QStringLiteral("3"));
    EXPECT_TRUE(cancelShown);   // offered while the file opens
    EXPECT_EQ(QuietOpen, 1);    // the box was ticked
    EXPECT_EQ(BinaryDefaults.m_NumTraces, 1);   // the defaults change only through their command

    // Cancel in the layout dialog: no document and no window.
    QuietOpen = 0;
    WriteBytes(Path("other.bin"), Int16Frames(frames));
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) { dlg->reject(); });
    EXPECT_EQ(m_Shell.OpenDocumentFile(Path("other.bin")), nullptr);
    // Cancel in the details dialog: the same.
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) {
        WhenShown<CFileDetails>([](CFileDetails* details) { details->CancelButton()->click(); });
        dlg->OkButton()->click();
    });
    EXPECT_EQ(m_Shell.OpenDocumentFile(Path("other.bin")), nullptr);
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_EQ(m_Shell.MainFrame()->GetChildFrames().size(), 1);
}

TEST_F(ReaderShellTest, SetBinaryDefaultsEditsTheProgramWideDefaults)
{
    BinaryDefaults = CBinaryFormatSettings{1, 1.0f, kBinaryInt16, 0};
    CCommandTable& t = m_Shell.Commands();
    t.UpdateAll();
    ASSERT_TRUE(t.Action(ID_SET_BINARY_DEFAULTS)->isEnabled());

    QString shownTraces;
    bool int16Checked = false;
    WhenShown<CBinaryFormat>([&](CBinaryFormat* dlg) {
        shownTraces = dlg->TracesEdit()->text();
        int16Checked = dlg->TypeButton(kBinaryInt16)->isChecked();
        dlg->TracesEdit()->setText(QStringLiteral("4"));
        dlg->IntervalEdit()->setText(QStringLiteral("0.025"));
        dlg->TypeButton(kBinaryDouble)->setChecked(true);
        dlg->MakeDefaultCheck()->setChecked(true);
        dlg->OkButton()->click();
    });
    t.Execute(ID_SET_BINARY_DEFAULTS);
    EXPECT_EQ(shownTraces, QStringLiteral("1"));
    EXPECT_TRUE(int16Checked);
    EXPECT_EQ(BinaryDefaults.m_NumTraces, 4);
    EXPECT_FLOAT_EQ(BinaryDefaults.m_SampleInterval, 0.025f);
    EXPECT_EQ(BinaryDefaults.m_SampleType, int(kBinaryDouble));
    EXPECT_EQ(BinaryDefaults.m_MakeDefault, 1);

    // With "Make default" set a binary file opens with the defaults, without asking.
    CScriptedReaderDialogs dialogs;
    std::string doubles;
    for (double v : {1.5, -2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}) doubles.append(reinterpret_cast<const char*>(&v), 8);
    WriteBytes(Path("quad.bin"), doubles);
    CDocument* doc = m_Shell.OpenDocumentFile(Path("quad.bin"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(dialogs.binaryOffered.empty());
    EXPECT_EQ(doc->AsDataDoc()->GetNumTraces(), 4);
    EXPECT_EQ(doc->AsDataDoc()->GetNumSamples(0), 2);

    // Cancel keeps them; the box can be cleared again.
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) {
        dlg->TracesEdit()->setText(QStringLiteral("9"));
        dlg->reject();
    });
    t.Execute(ID_SET_BINARY_DEFAULTS);
    EXPECT_EQ(BinaryDefaults.m_NumTraces, 4);
    WhenShown<CBinaryFormat>([](CBinaryFormat* dlg) {
        dlg->MakeDefaultCheck()->setChecked(false);
        dlg->OkButton()->click();
    });
    t.Execute(ID_SET_BINARY_DEFAULTS);
    EXPECT_EQ(BinaryDefaults.m_MakeDefault, 0);
    BinaryDefaults = CBinaryFormatSettings{1, 1.0f, kBinaryInt16, 0};
}

// A main trace view over a document, with fixed axis settings.
class CFixedView : public ITraceView {
public:
    explicit CFixedView(CDataDoc& doc) : m_Doc(doc) {}
    void OnUpdate(IDocView*, long) override {}
    CDataDoc* GetTraceViewDocument() const override { return &m_Doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override
    {
        CViewDisplaySettings s;
        s.m_StartTime = 250.0;
        s.m_EndTime = 750.0;
        return s;
    }
    int IsTraceShown(int t) const override { return t == 0 ? 1 : 0; }
    double GetTraceAxisMax(int t) const override { return 5.0 + t; }
    double GetTraceAxisMin(int t) const override { return -5.0 - t; }
    int GetTraceNumber(int t) const override { return 1 - t; }

private:
    CDataDoc& m_Doc;
};

ITraceView* g_pActiveView = nullptr;
ITraceView* ActiveView() { return g_pActiveView; }

class NewViewSettings : public ReaderShellTest {
protected:
    NewViewSettings()
    {
        // Left over from earlier work in the run: start-up puts the defaults back.
        for (auto& s : ViewTemplateSettings.m_Traces) {
            s = {};
            s.m_Gain = 7.0;
            s.m_Max = 3.0;
            s.m_Min = 2.0;
            s.m_TraceNumber = 99;
            s.m_Shown = 0;
        }
    }
};

TEST_F(NewViewSettings, StartUpFillsTheDefaultsAndTheTemplateModeTakesTheActiveView)
{
    for (int t = 0; t < kMaxTraces; ++t) {
        const CViewTemplateSettings::cTrace& s = ViewTemplateSettings.m_Traces[std::size_t(t)];
        ASSERT_EQ(s.m_Shown, 1) << t;
        ASSERT_EQ(s.m_Gain, 1.0) << t;
        ASSERT_EQ(s.m_Max, 1000.0) << t;
        ASSERT_EQ(s.m_Min, -1000.0) << t;
        ASSERT_EQ(s.m_TraceNumber, t) << t;
    }

    CDataDoc shown;
    shown.SetNumTraces(2);
    CFixedView view(shown);
    g_pActiveView = &view;
    const ActiveTraceViewProvider previous = SetActiveTraceViewProvider(&ActiveView);
    CScriptedReaderQuestions questions;
    QuietOpen = 1;

    // Not in the template open mode: nothing is taken.
    m_Shell.OpenDocumentFile(WriteFile(m_Dir, "a.csv", "1,2\n3,4"));
    EXPECT_EQ(ViewTemplateSettings.m_Traces[0].m_Max, 1000.0);
    // In it: the active view's settings, before the file opens. (Views made by the opens may have
    // installed their own provider.)
    SetActiveTraceViewProvider(&ActiveView);
    TemplateOpenMode = 1;
    m_Shell.OpenDocumentFile(WriteFile(m_Dir, "b.csv", "1,2\n3,4"));
    EXPECT_EQ(ViewTemplateSettings.m_DisplayStart, 250.0);
    EXPECT_EQ(ViewTemplateSettings.m_DisplayEnd, 750.0);
    EXPECT_EQ(ViewTemplateSettings.m_TraceCount, 2);
    EXPECT_EQ(ViewTemplateSettings.m_Traces[1].m_Max, 6.0);
    EXPECT_EQ(ViewTemplateSettings.m_Traces[1].m_Min, -6.0);
    EXPECT_EQ(ViewTemplateSettings.m_Traces[1].m_Shown, 0);
    EXPECT_EQ(ViewTemplateSettings.m_Traces[1].m_TraceNumber, 0);
    TemplateOpenMode = 0;

    SetActiveTraceViewProvider(previous);
    g_pActiveView = nullptr;
}

// File > Info on a native recording: the duration, a float (2001 samples of 0.1 ms make 200.1 as a
// float), shows as the shortest decimal that reads back as that float, not as its double expansion.
TEST_F(ReaderShellTest, NativeFileInfoShowsTheDurationAsItsFloat)
{
    class CLongerDoc : public CDataDoc {
    public:
        CLongerDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(2001);
            SetTraceMax(0, 1.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = float(k % 7);
            EndCacheBlock();
        }
    } made;
    QuietOpen = 1;
    CDocument* doc = m_Shell.OpenDocumentFile(WriteNativeRecording(m_Dir, made, "longer"));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    m_Shell.Commands().UpdateAll();
    QAction* info = FindMenuItem(m_Shell.MainFrame(), {"File", "Info"});
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isEnabled());
    QString duration;
    WhenShown<CFileDetails>([&](CFileDetails* details) {
        duration = details->DurationEdit()->text();
        details->OkButton()->click();
    });
    info->trigger();
    QApplication::processEvents();
    EXPECT_EQ(duration.toStdString(), "200.1");
}

}   // namespace
