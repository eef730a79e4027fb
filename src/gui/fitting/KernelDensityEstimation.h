#pragma once
// CKernelDensityEstimation: the small modeless "Kernel Density Estimation" window that a histogram
// window opens through its "Kernel density estimation" box. It draws a kernel density estimate of
// the histogram's raw values, in counts per bin, into one curve of that histogram: Gaussian, box or
// Epanechnikov kernel; bandwidth by the standard or Silverman's rule, typed, or the optimal (AMISE)
// bandwidth by a fast or a safe solver; the number of points; the colour; and a copy as text.
#include <functional>
#include <valarray>
#include <vector>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CHistCursorsCurves;
class QRadioButton;

extern const char* const kKdeZeroSD;          // "Standard deviation is 0 so cannot calculate default bandwidth ..."
extern const char* const kKdeZeroBandwidth;   // "Bandwidth is 0, unable to calculate KDE. Setting to User: 1."
extern const char* const kKdeFastFailed;      // "Fast algorithm failed with bandwidth <= 0. Setting to 1."
extern const char* const kKdeSafeFailed;      // "'Safe' algorithm failed to bracket root. Setting to 1."

class CKernelDensityEstimation : public CExTooltipDialog {
    Q_OBJECT
public:
    // What the owning histogram gives: its window, the curve to draw into, its raw values and the
    // routine that closes this window (it empties the curve and unticks its box).
    struct SOwner {
        CHistCursorsCurves* graph = nullptr;
        int curve = 1;
        std::function<const std::vector<float>&()> values;
        std::function<void()> close;
    };
    CKernelDensityEstimation(SOwner owner, QWidget* parent);

    void LoadDataAndDraw();
    void DrawEstimate();
    // False when the user cancelled an optimal search (nothing changed).
    bool ComputeBandwidth();
    void SetKernel(int kernel);
    void SetMethod(int method);
    void SetDefaultRule(int rule);
    void OnCopy();

    int m_nKernel = 0;        // 0 Gaussian, 1 box, 2 Epanechnikov
    int m_nMethod = 0;        // 0 Default, 1 User, 2 Optimal (fast), 3 Optimal (safe)
    int m_nDefaultRule = 0;   // 0 Standard, 1 Silverman's
    double m_Bandwidth = 1.0;
    int m_nPoints = 512;
    COLORREF m_Colour = 0xFF0000;
    std::valarray<float> m_X, m_Y;

    QRadioButton* m_pKernel[3] = {};
    QRadioButton* m_pMethod[4] = {};
    QRadioButton* m_pRule[2] = {};
    CEditEnter* m_pBandwidth = nullptr;
    CEditEnter* m_pPoints = nullptr;
    CClrButton* m_pColour = nullptr;

    // Close: the owner empties the curve, unticks its box and destroys this window.
    void reject() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetUser1();
    void EnableRadios();

    SOwner m_Owner;
    std::vector<double> m_Values;
};
