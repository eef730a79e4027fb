#pragma once
// The new data files of the fitting tools: the document with some traces replaced by, or followed
// by, traces the tool computed (the curve fit's "Subtract", the exponential drift removal). They are
// written by the transform runner, so the file is complete before it takes the place of its target
// and a cancelled or failed run leaves nothing.
#include <map>
#include <string>
#include <vector>

#include "transforms/TransformSettings.h"

class CDataTransform;
class CFile;
class CTransformDispatch;

class CFittedTracesSettings : public CTransformSettings {
public:
    // dialogClass: "CCurveFit" or "CRemoveExpDrift", the row of the transform runner's table.
    CFittedTracesSettings(std::string dialogClass, std::string batchName);

    std::string GetRuntimeClassName() const override { return m_DialogClass; }
    bool IsKindOf(std::string_view dialogClass) const override;
    // The batch head, the source, then m_History.
    std::string GetLogHeader() const override;

    // 0-based trace -> every sample of its new version (as many as the trace has).
    std::map<int, std::vector<float>> m_Traces;
    bool m_AddMode = true;            // true: each new trace follows its source; false: it replaces it
    std::string m_LabelSuffix;        // appended to a new trace's label and information text
    bool m_SetDisplayRange = false;   // the new traces' display range from their smallest and largest sample
    std::string m_History;
    // Asks the user for the new file's comment (SFittedFileComment, offered the source's comment) just
    // before it is written; otherwise the new file keeps the source's comment.
    bool m_AskComment = false;

private:
    std::string m_DialogClass;
};

// The comment a fitting tool's new file gets, asked through AskUser with the source's comment offered;
// what it holds when the dialog closes is written (Cancel leaves the offered comment).
struct SFittedFileComment {
    std::string m_Comment;
};

// Whether adding added traces to a document of numTraces (add mode; replace mode always fits) stays
// within the 128 traces a document holds; else says so ("The final trace count will exceed ...").
bool CheckFittedTraceCount(int numTraces, int added, bool addMode);

// The file routine of both rows. False (said why) for a document with gaps or a trace of another
// length, or more than 128 traces in add mode.
bool WriteFittedTraces(CDataTransform& transform, CFile& out, CFittedTracesSettings& settings);

// Fills the rows "CCurveFit" and "CRemoveExpDrift" (the program's registry calls it once).
void RegisterFittingRoutines(CTransformDispatch& dispatch);

extern const char* const kFittedGapsText;
