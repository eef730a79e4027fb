#pragma once
// A small native recording for the shell tests that only need a document window: n traces (two by
// default) of 2,000 samples at 0.1 ms, trace t a sine of period 200 pi samples shifted by t radians.
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <string>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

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
