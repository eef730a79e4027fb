#pragma once
// Principal components of the waveforms of a channel's events (the covariance form): each of the
// first N events gives the B samples of a trace from its start, B being the length of the channel's
// first event; the events are the variables, the samples the observations. The results are the
// eigenvalues (one per event, largest first), each event's weights (scores) on the first components,
// and the basis waveforms; and the reports the principal-component dialog shows, saves and copies.
#include <string>
#include <vector>

class CDataDoc;
class IProgress;

extern const char* const kPCANeedTwoEventsText;   // "Need at least 2 events to perform this operation."
extern const char* const kPCANoTraceText;         // "You need to set a trace."
extern const char* const kPCASubsetNoticeText;    // the notice when fewer than all events are used

struct cEventPCAResult {
    int m_N = 0;                    // events used
    int m_B = 0;                    // samples per waveform
    int m_PCs = 0;                  // components reported
    std::vector<double> m_Eigen;    // N, largest first
    std::vector<double> m_Scores;   // N x PCs, row by row
    std::vector<double> m_Basis;    // B x PCs, row by row
    std::vector<std::string> m_Notes;

    double Score(int event, int pc) const
    {
        return m_Scores[std::size_t(event) * std::size_t(m_PCs) + std::size_t(pc)];
    }
    double Basis(int bin, int pc) const { return m_Basis[std::size_t(bin) * std::size_t(m_PCs) + std::size_t(pc)]; }
};

// The B x N table of waveforms (row by row): samples outside the recording or in gaps count as 0.
// The progress object (may be null) is polled for Cancel (CPcaCancelled).
std::vector<double> ReadEventWaveforms(CDataDoc& doc, int chan, int trace, int n, int& bins,
                                       IProgress* progress = nullptr);

// Computes the components of the first n events of chan from trace, in time proportional to the
// events times the square of the waveform's length. Returns an error text (nothing computed) or
// empty. When n is every event of the channel, the first three weights of each event are stored in
// the channel. The progress object (may be null) shows the work and is polled for Cancel
// (CPcaCancelled, nothing stored).
std::string CalcEventWaveformPCA(CDataDoc& doc, int chan, int trace, int n, int pcs, bool retainDC,
                                 cEventPCAResult& out, IProgress* progress = nullptr);

// The report of the dialog's box ("\r\n" lines), of Save ("\n" lines), of Reconstruct and of Copy wts.
std::string FormatEventPCAReport(const cEventPCAResult& r);
std::string FormatEventPCASaveText(const cEventPCAResult& r);
std::string FormatEventPCAReconstruction(const cEventPCAResult& r);
std::string FormatEventPCAWeights(const cEventPCAResult& r);
// The eigenvalue table shared with the n-trode window: rows until the last eigenvalue or the first
// row past pcs whose share of the variance is below 0.001 %.
std::string FormatEigenvalueTable(const std::vector<double>& eigen, int pcs);
