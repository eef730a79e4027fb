#pragma once
// CFitHistMixtures: the modeless "Fit Mixtures" window that a histogram opens through its "Show/Fit
// PDF mix" box. It lays a mixture of up to four Gaussian, exponential, gamma or Poisson components
// over the histogram as a line in counts per bin, lets the user type each component's proportion,
// mean and S.D. (gamma: shape), fits them to the bin counts by maximum likelihood ("Fit"), steps back
// ("Back"), takes Gaussian components from a clustering of the values ("Cluster"), and shows -LL,
// -log relative likelihood and BIC.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "fitting/HistMixtureFit.h"
#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CNumericEditWithSpin;
class CHistCursorsCurves;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

extern const char* const kMixFitFailed;   // "Failed to fit parameters. Try to get closer starting values."
extern const char* const kMixFitAtEdge;   // a fitted mean held at the edge of the range (%d mixture, %f mean)

class CFitHistMixtures : public CExTooltipDialog {
    Q_OBJECT
public:
    struct SOwner {
        CHistCursorsCurves* graph = nullptr;
        int curve = 0;
        std::function<bool()> logX;                                // x shows log10 of the values
        std::function<std::pair<double, double>()> meanVariance;   // of the owner's values
        std::function<std::vector<double>()> clusterValues;
        std::function<void()> close;
    };
    CFitHistMixtures(SOwner owner, QWidget* parent);

    void ResetToOneComponent();
    void UpdatePdfLine();
    void ShowLikelihood();
    void SetExponentialOnly(bool only);
    int GetType() const { return m_Mix.m_Type; }
    void SetType(int type);
    void SetNumMixtures(int n);
    void OnFit();
    void OnBack();
    void OnCluster();
    void OnCopy();
    void PushHistory();
    void EnableControls();

    SHistMixture m_Mix;
    SHistMixtureFigures m_Figures;
    std::deque<std::vector<double>> m_History;
    std::valarray<float> m_X, m_Y;
    COLORREF m_Colour = 255;

    CEditEnter* m_pProp[4] = {};
    CEditEnter* m_pMean[4] = {};
    CEditEnter* m_pSD[4] = {};
    CNumericEditWithSpin* m_pNum = nullptr;
    QCheckBox* m_pEqualSD = nullptr;
    QRadioButton* m_pType[4] = {};
    QPushButton* m_pUpdate1 = nullptr;
    QPushButton* m_pFit = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pCluster = nullptr;
    QLineEdit* m_pNegLL = nullptr;
    QLineEdit* m_pNegRelLL = nullptr;
    QLineEdit* m_pBIC = nullptr;
    CClrButton* m_pColour = nullptr;

    // Close: the owner empties the line, unticks its box and destroys this window.
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    SHistBinsView Bins() const;
    void ShowParams();
    bool ReadParams();
    void OnParamKillFocus(int kind);

    SOwner m_Owner;
    bool m_bChanged = false;
};
