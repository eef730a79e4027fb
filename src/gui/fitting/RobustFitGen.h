#pragma once
// CRobustFitGen: the modeless "Robust Fit" window (Analyse (external data) > Robust fit): a robust
// trend line through XY points from outside any recording (pasted, loaded or dropped). Either a
// polynomial whose outliers lose their weight over a number of bisquare rounds, shown as a curve
// with its coefficients, or a LOWESS smoothing drawn as a second series. Every change of a
// parameter or of the fit type fits again.
#include <QString>

#include "graphs/XYGraphDlgBase.h"

class CEditEnter;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

extern const char* const kRobustHalfWindowTooLarge;   // "The half window must be fewer than half the event count. "
extern const char* const kRobustDataSorted;           // "Data were sorted by X values in ascending order."

class CRobustFitGen : public CXYGraphDlgBase {
    Q_OBJECT
public:
    explicit CRobustFitGen(QWidget* parent = nullptr);

    void DoRobustFit();
    // Sorts the points by x (with a message) when some x is smaller than the one before it.
    void CheckSortedX();
    void EnableForFitType();
    void SetFitType(int type);

    void OnBnClickedPaste() override;
    void OnBnClickedLoad() override;
    void OnDropFiles(const QStringList& paths) override;

    // The smoothed values of the last smoothing (one per point).
    const std::vector<double>& Smoothed() const { return m_YFit; }
    QRadioButton* PolyRadio() const { return m_pPoly; }
    QRadioButton* SmoothRadio() const { return m_pSmooth; }
    CEditEnter* DegreeEdit() const { return m_pDegree; }
    CEditEnter* HalfWindowEdit() const { return m_pHalfWindow; }
    CEditEnter* RobustIterEdit() const { return m_pRobustIter; }
    CEditEnter* OutlierEdit() const { return m_pOutlier; }
    QPlainTextEdit* CoeffsEdit() const { return m_pCoeffs; }
    QLabel* CoeffsLabel() const { return m_pCoeffsLabel; }

    int m_nFitType = 0;   // 0 robust polynomial, 1 robust smoothing
    int m_nDegree = 2;
    int m_nHalfWindow = 3;
    int m_nRobustIter = 3;
    double m_dOutlierThresh = 6.0;
    QString m_strCoeffs;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBnClickedLine() override;
    void OnBnClickedColour() override;

private:
    void AfterLoad(bool loaded);
    template <typename T> void OnParamEdit(T& value);

    QRadioButton* m_pPoly = nullptr;
    QRadioButton* m_pSmooth = nullptr;
    CEditEnter* m_pDegree = nullptr;
    CEditEnter* m_pHalfWindow = nullptr;
    CEditEnter* m_pRobustIter = nullptr;
    CEditEnter* m_pOutlier = nullptr;
    QLabel* m_pHalfWindowLabel = nullptr;
    QLabel* m_pCoeffsLabel = nullptr;
    QPlainTextEdit* m_pCoeffs = nullptr;
};
