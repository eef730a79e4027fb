#pragma once
// A small native recording for the shell tests that only need a document window: n traces (two by
// default) of 2,000 samples at 0.1 ms, trace t a sine of period 200 pi samples shifted by t radians.
#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "app/MainFrame.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

// Writes doc's header, samples and tail as the native recording name.skmr-dat in dir; its path.
inline std::string WriteNativeRecording(const QTemporaryDir& dir, CDataDoc& doc, const std::string& name)
{
    const std::string path = (std::filesystem::path(dir.path().toStdString()) / (name + ".skmr-dat")).string();
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
    return path;
}

inline std::string WriteTwoTraceRecording(const QTemporaryDir& dir, int n = 2, const std::string& name = "two")
{
    class CTwoTraceDoc : public CDataDoc {
    public:
        explicit CTwoTraceDoc(int traces) : m_N(traces)
        {
            SetNumTraces(m_N);
            SetSampleInterval(0.1);
            SetNumSamples(2000);
            for (int t = 0; t < m_N; ++t) {
                SetTraceMax(t, 2.0);
                SetTraceMin(t, -2.0);
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
            }
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int t = 0; t < m_N; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) / 100.0 + t));
            EndCacheBlock();
        }
        int m_N;
    } doc(n);
    return WriteNativeRecording(dir, doc, name);
}

// A started shell (the program's own document classes, its main window shown and active) with a small
// recording of n traces open in its view; for the tests of the dialogs a view's menus open.
class CSmallRecordingShellTest : public ShellTest {
protected:
    explicit CSmallRecordingShellTest(int n, std::string name) : m_nTraces(n), m_RecordingName(std::move(name))
    {
        m_Register = nullptr;
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, m_nTraces, m_RecordingName)), nullptr);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }

private:
    int m_nTraces;
    std::string m_RecordingName;
};
