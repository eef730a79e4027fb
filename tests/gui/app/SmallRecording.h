/*
 * Defines a small document whose samples are a formula computed block by block, then stores it
 * through an archive as header, samples and tail, and returns the new file's path.
 */
#pragma once
// A small native recording for the shell tests that only need a document window: two traces of
// 2,000 samples at 0.1 ms.
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <string>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

inline std::string WriteTwoTraceRecording(const QTemporaryDir& dir)
{
    class CTwoTraceDoc : public CDataDoc {
    public:
        CTwoTraceDoc()
        {
            SetNumTraces(2);
            SetSampleInterval(0.1);
            SetNumSamples(2000);
            for (int t = 0; t < 2; ++t) {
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
            // k counts within the block, so r.start is added to keep the sine continuous across
            // blocks. Sample 100 of trace 1 is sin(2), about 0.91, inside the ±2 limits set above.
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) / 100.0 + t));
            EndCacheBlock();
        }
    } doc;
    // By default QTemporaryDir deletes its contents when destroyed, so dir must outlive use of the
    // path.
    const std::string path = (std::filesystem::path(dir.path().toStdString()) / "two.skmr-dat").string();
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
    return path;
}
