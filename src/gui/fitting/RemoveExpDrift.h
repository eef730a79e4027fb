#pragma once
// CRemoveExpDrift ("Estimate and Remove Exponential Drop", Transform > Remove exponential drop):
// fits one or two exponentials to a whole trace and removes the fitted drift, dividing by the curve
// (then scaling by the first sample) or subtracting it (then adding the first sample). With an empty
// trace list it transforms the shown trace with the current parameters; with a list it fits every
// listed trace with one and with two exponentials, keeps the model with the lower Bayesian information
// criterion, and transforms them all. The new file is written by the transform runner.
#include <map>
#include <string>
#include <vector>

#include "fitting/FitTimeConstBase.h"

class QCheckBox;
class QRadioButton;

extern const char* const kDriftTooLongText;
extern const char* const kDriftGapsText;
extern const char* const kDriftAvgTooLongText;

class CRemoveExpDrift : public CFitTimeConstBase {
    Q_OBJECT
public:
    CRemoveExpDrift(CSkelmora& view, QWidget* parent = nullptr);

    // Whether the document can be transformed here (else says why).
    static bool CanRun(CDataDoc& doc);

    void RetrieveData() override;
    void UpdatePreview() override;
    bool IsPreviewBusy() const override { return m_bPreviewBusy; }
    // "Preview": the shown trace raw and without its drift, beside the dialog.
    void OnPreview();
    void OnGuess();
    void OnCurveFit();
    void OnTransform();
    // The display buffer less the current model.
    std::vector<float> MakeDriftFreeTrace() const;

    int m_bWriteNewFile = 1;
    int m_nTraceMode = 1;   // 0 replace, 1 add
    std::string m_strBatchList;
    int m_nTransformType = 0;   // 0 proportional, 1 linear
    std::string m_BatchTable;   // the batch's table of fits, as the progress log showed it

    CEditEnter *m_pBatchList = nullptr, *m_pAvgTime = nullptr;
    QCheckBox* m_pWriteNew = nullptr;
    QRadioButton *m_pReplace = nullptr, *m_pAdd = nullptr, *m_pProportional = nullptr, *m_pLinear = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void TransformSelectedTrace();
    void TransformBatch(const std::vector<int>& traces);
    // The fit, then tau 0 made the slower time constant (swapped with tau 1, and the weights).
    SFitOutcome RunDriftFit(bool interactive, IProgressLog* log);
    // Fits with the step size cut tenfold after each failure, down to 0.001; log's Skip and Cancel
    // stop it (m_nLogPress).
    SFitOutcome FitWithRetries(IProgressLog* log);
    // batch: the fitted list's run (its replace mode appends "minus exp drift" without a space).
    void Write(std::map<int, std::vector<float>> traces, const std::string& history, bool batch);
    void EnableBatchControls();

    bool m_bPreviewBusy = false;
};
