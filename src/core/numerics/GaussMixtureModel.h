#pragma once
// CGaussMixtureModel: clusters the rows of a table (one row per item, one column per parameter) by
// fitting mixtures of Gaussian sub-classes with full covariance matrices by expectation-
// maximisation. It starts from up to 20 sub-classes and merges the closest pair until one is left,
// keeping the mixture of least description length (automatic choice), or stops at the number of
// clusters asked for. Results: one label per row, the cluster count, and per cluster its
// proportion, mean and covariance; with the sort flag cluster 0 has the smallest variance of
// parameter 0. Plus the small d x d routines it is built on, which other fits use too.
#include <stdexcept>
#include <string>
#include <utility>
#include <valarray>
#include <vector>

#include "numerics/SharedMatrix.h"

class IProgress;

using CDoubleMatrix = CSharedMatrix<double>;

// Thrown by a run the user cancels; what() is "Cancelled".
class CClusterCancelled : public std::runtime_error {
public:
    CClusterCancelled() : std::runtime_error("Cancelled") {}
};

namespace numerics {

// The magnitude below which a pivot counts as zero in a matrix whose largest element has magnitude
// scale: 2.220446049250313e-12 times scale. Every test of the routines below is relative to the
// matrix's own scale, so that a matrix and the same matrix times any factor give the same answers.
double PivotTolerance(double scale);
// The largest magnitude of the elements of a.
double MatrixScale(const CDoubleMatrix& a);

// LU decomposition of the square a in place, partial pivoting recorded in perm (rows are not
// moved). det receives the determinant and, when given, logAbsDet the logarithm of its magnitude
// (finite also where the determinant itself would underflow or overflow) and sign its sign. False
// (det 0, sign 0) when one of the first d - 1 pivots is within PivotTolerance of the matrix's scale.
bool LUDecompose(CDoubleMatrix& a, std::vector<int>& perm, double& det, double* logAbsDet = nullptr,
                 int* sign = nullptr);
// Solves A x = b with the factors of LUDecompose; b is overwritten with x.
void LUBackSubstitute(const CDoubleMatrix& lu, const std::vector<int>& perm, std::valarray<double>& b);
// Inverts the square a in place by Gauss-Jordan elimination with partial pivoting; false (a left
// part-way) when a column's largest remaining magnitude is within PivotTolerance of the matrix's
// scale.
bool InvertGaussJordan(CDoubleMatrix& a);
// Eigenvalues of the symmetric a (Householder reduction, then QL with implicit shifts); false when
// one needed more than 30 iterations (the values found so far are returned). An eigenvalue within
// PivotTolerance of the largest magnitude is returned as 0.
bool SymmetricEigenvalues(const CDoubleMatrix& a, std::valarray<double>& eigenvalues);

}   // namespace numerics

class CGaussMixtureModel {
public:
    // One cluster of a result.
    struct cSubClassStats {
        double m_Prop = 0.0;
        std::valarray<double> m_Mean;
        CDoubleMatrix m_Covar;
        bool operator<(const cSubClassStats& o) const { return m_Covar.At(0, 0) < o.m_Covar.At(0, 0); }
    };

    // One Gaussian sub-class.
    struct cSubClass {
        int m_D = 0;
        double m_N = 0.0;    // weight: the sum of its posteriors
        double m_Pi = 0.0;   // proportion
        std::valarray<double> m_Mean;
        CDoubleMatrix m_R;      // covariance
        CDoubleMatrix m_Rinv;   // its inverse
        double m_G = 0.0;       // -d/2 ln(2 pi) - 1/2 ln det R
        int m_Init = 0;

        void Init(int d);
        // LU of R gives its determinant and the inverse; a singular R leaves Rinv and takes det 0.
        void ComputeConstant();
        double LogDensity(const double* x) const;
        // This = the union of a and b.
        void Merge(const cSubClass& a, const cSubClass& b);
        // Constant and inverse from the eigenvalues, for classification.
        void PrepareClassify(int index);
    };

    // A mixture of K sub-classes over the data.
    class cMixture {
    public:
        void SetData(const CDoubleMatrix& data);
        void SetNumClasses(int k);
        void FreeClasses() { m_Classes.clear(), m_K = 0; }
        void SetProgress(IProgress* progress) { m_pProgress = progress; }

        // Fits from the start count down (or to target) and leaves the best mixture in result.
        void Cluster(cMixture& result, int target);
        // Means at rows 0, h, 2h ... and the sample covariance (plus rMin) for every sub-class.
        void Seed(double rMin);
        // EM to convergence; returns the description length (0 when K <= 0).
        double Refine(double rMin);
        double EStep();
        void MStep(double rMin);
        void MergeClosest();
        void Classify();
        void CopyTo(cMixture& other) const;

        // Derived constants: parameters per cluster, largest usable count, regulariser, threshold.
        int ParamsPerClass() const;
        int MaxClasses() const;
        double MinVariance() const;
        double LikelihoodThreshold() const;

        int GetK() const { return m_K; }
        const cSubClass& GetClass(int k) const { return m_Classes[std::size_t(k)]; }
        double GetLogLikelihood() const { return m_LogLikelihood; }
        const std::valarray<int>& GetLabels() const { return m_Labels; }
        const CDoubleMatrix& GetData() const { return m_Data; }

    private:
        void ComputeConstants();
        void NormaliseProportions();

        CDoubleMatrix m_Data;
        std::vector<double> m_Posterior;   // N x K, row by row
        std::valarray<int> m_Labels;
        IProgress* m_pProgress = nullptr;
        int m_N = 0;
        int m_D = 0;
        int m_K = 0;
        std::vector<cSubClass> m_Classes;
        double m_LogLikelihood = 0.0;
    };

    CGaussMixtureModel(const CDoubleMatrix& data, bool sort);

    // Clusters with target clusters (0: the automatic choice). Returns the count (0 when the data
    // are too few) and one label per row (0 to count - 1). Throws CClusterCancelled.
    std::pair<int, std::valarray<int>> Run(int target, IProgress* progress = nullptr);

    std::string FormatStats() const;
    std::string FormatStats1D() const;

    std::vector<cSubClassStats> m_Stats;

private:
    void ListStats();
    void SortClusters(std::valarray<int>& labels);

    cMixture m_Work;
    cMixture m_Result;
    bool m_bSort;
    int m_NumRows;
};
