#pragma once
// Principal components of event waveforms by the NIPALS iteration, and the per-event weights of
// components 1-3 that the event measures "PC1 wt" to "PC3 wt" read from the channel's table.
#include <string>
#include <vector>

class CDataDoc;

// What the principal-component dialog edits (the request the weights ask for when a channel has no
// table; a gui handler shows the dialog).
struct cPCANipalsSettings {
    int m_Chan = 0;
    int m_Trace = 1;             // counted from 1
    int m_NumEvents = 0;         // the channel's event count
    float m_Tolerance = 0.001f;
    int m_Standardise = 0;
    int m_Copy = 0;              // copy the weights as text
    int m_NumComponents = 3;     // with the copy flag: how many components
};

// The request a PC weight of a channel without weights raises: the dialog edits m_Settings over the
// document (true: OK).
struct cPCANipalsRequest {
    const CDataDoc* m_pDoc = nullptr;
    cPCANipalsSettings m_Settings;
};
// The copied weights, for the clipboard.
struct cPCAWeightsText {
    std::string m_Text;
};

extern const char* const kPCATooFewEventsText;
extern const char* const kPCANeedTraceText;
extern const char* const kPCATooManyComponentsText;
extern const char* const kPCANoConvergenceText;

// The checks of the dialog's OK: an error text, or empty (the component count may be lowered to the
// event count, with its notice).
std::string CheckPCASettings(const CDataDoc& doc, cPCANipalsSettings& s, bool* componentsLowered = nullptr);

// Runs the analysis and stores three weights per event in the channel. With the copy flag, copyText
// receives "Weighting coefficients\r\n" and one line of weights per event. False when the user
// abandons a slow convergence (the channel keeps its table) or the settings do not fit the channel.
bool CalcEventPCA(CDataDoc& doc, const cPCANipalsSettings& s, std::string* copyText = nullptr);

// Weight k (0-2) of every event of chan; asks for the analysis (AskUser with cPCANipalsRequest, then
// cPCAWeightsText with the copy flag) when the channel has no table; zeros when it still has none.
// Returns the event count.
int GetEventPCWeight(CDataDoc& doc, int chan, std::vector<float>& out, int k);
