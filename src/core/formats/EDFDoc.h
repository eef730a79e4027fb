#pragma once
// CEDFDoc: recordings in the European Data Format (".edf", file-type code 13): plain EDF and EDF+,
// continuous or discontinuous. Every data signal is one trace; all traces share the finest common
// sample interval (record duration / L, L the least common multiple of the data signals' samples per
// record), and a signal recorded at a lower rate is stretched to it by linear interpolation as the
// cache is filled. Signals labelled "EDF Annotations" carry EDF+ annotation lists (TALs): they give
// no trace; the annotation pass turns them into a readable listing and into events (record starts
// in channel a, other TALs in one channel per annotation signal or each in a channel of its own).
// An EDF+D file is shown with its records back to back, each one a block.
//
// The file is parsed in Serialize (during the base open) and stays open, read-only, for refills.
// The path is never changed; the extension test ignores case.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "formats/EdfFile.h"
#include "formats/ReaderDoc.h"

// Program-wide placing of TALs beyond the record starts, kept until the program closes: true puts
// each TAL in an event channel of its own, false all TALs of one annotation signal in one channel.
extern bool EDFSeparateAnnotChannels;
// Keys under which the user silences the layout notice and the hidden-annotations notice.
extern const char* const kEDFAnnotLayoutKey;
extern const char* const kEDFHiddenAnnotsKey;

class CEDFDoc : public CReaderDoc {
public:
    using cSignal = CEdfSignal;

    CEDFDoc() = default;
    ~CEDFDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CEDFDoc"; }
    int GetFileType() const override { return kFileTypeEDF; }
    // Loading: reads the header, sets up the traces, overlays the side-car header and template
    // settings, runs the annotation pass. A file it cannot use is refused with a message and the
    // abort-open flag. Storing does nothing (the foreign file is never written).
    void Serialize(CArchive& ar) override;
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    const CEdfFile& GetEdfFile() const { return m_Edf; }
    int GetEDFKind() const { return m_Edf.GetKind(); }
    // The signal record of trace t.
    const cSignal& GetTraceSignal(int t) const { return m_Edf.GetSignal(m_Edf.GetDataSignals()[std::size_t(t)]); }
    // Reads count raw samples of trace t's signal from sample first of its own stream (0-based, at
    // its own rate) into buffer, one read per record touched. Samples beyond the file read as 0.
    void ReadSignalSamples(std::int64_t first, int count, int t, std::int16_t* buffer);

    // ---- Annotations ----
    // The annotation pass; headerRead: a side-car header was loaded (then no events are made).
    void ProcessAnnots(bool headerRead);
    // TALs in all annotation signals of all records. Also notes each record's start time (the onset
    // of the first TAL of the first annotation signal), so that an onset in any record can be placed.
    std::int64_t CountTALs();
    // Sample index at the common rate of an onset text, or -1 (negative, before the first record's
    // start, in a gap of an EDF+D file, or beyond the sample range). Onsets count from the header's
    // start time; the first sample lies at the first record's start.
    int OnsetToSample(const std::string& onset) const;
    // The listing in a text window titled "EDF Signal Annotations".
    void ShowAnnotations() const;
    const std::string& GetAnnotationListing() const { return m_AnnotListing; }
    // Start time in seconds of each record; NaN where a record holds no time-keeping TAL.
    const std::vector<double>& GetRecordStartTimes() const { return m_RecordStartTimes; }

    // Texts of the details dialog's file type, by kind.
    static const char* KindText(int kind);

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;
    // A trace that is one signal stored at the document's rate: its run taken from each record it
    // spans (the signal's samples lie together in a record), converted as the refill converts them.
    // One read per record costs more than a refill's share when the other traces are read over the
    // same span next, so a run is read so only where a refill made for another trace has been
    // already (the traces read one after another through the file); where none has, or one made for
    // this same trace (a span read again, trace after trace), false lets the cache refill. False
    // also for a stretched signal or a trace whose gain is not 1 (the refill applies no gain).
    bool ReadTraceRunDirect(int trace, int start, int count, float* out) override;

public:
    // The record pieces that ReadTraceRunDirect reads for the run.
    bool PrepareRunRead(int t, int start, int count, int ahead) override;

protected:
private:
    // Loading part of Serialize; false after the message that says why the file cannot be used.
    bool ReadFile(const std::string& path);
    // The bytes of annotation signal s in record r (zero where the file delivers none).
    std::string ReadAnnotationBytes(int s, int r);
    // Adds an event to a channel, also to the locked block-start channel of an EDF+D file.
    void AddAnnotEvent(int chan, int start, int end, const std::string& label, int tag);
    // Refill helpers: raw samples of every trace from the records around the block.
    void GatherFromRecords(std::int64_t blockStart, int blockCount);
    void ConvertStretched(int t, std::int64_t blockStart, int blockCount, int nativeCount);

    CEdfFile m_Edf;
    std::string m_AnnotListing;
    std::vector<double> m_RecordStartTimes;
    // Refill buffers, kept between refills.
    std::unique_ptr<std::uint8_t[]> m_RecordBytes;
    std::size_t m_RecordBytesSize = 0;
    std::vector<std::vector<std::int16_t>> m_Native;   // per stretched trace: its raw samples for the block
    std::vector<std::int16_t> m_RunRaw;                // raw samples of a run read straight from the file
    // Per 4,096 samples: the trace whose run the last refill covering them was made for (-1: none).
    std::vector<std::int16_t> m_RefilledFor;
    int m_DeclinedTrace = -1;                          // the trace of the last run left to the cache
};
