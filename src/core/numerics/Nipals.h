#pragma once
// Leading principal components by the NIPALS power iteration, one component at a time: on the
// shared float matrix (spike sorting) and on the plain CMatrix/CVector floats (trace clustering,
// n-trode PCA). X is centred and deflated in place in both forms. After 500 passes without
// convergence on one component the user is asked whether to go on (cNipalsContinueQuestion, through
// AskUser; again after every further pass).
#include "numerics/Matrix.h"
#include "numerics/SharedMatrix.h"

namespace numerics {

// "Done 500 iterations without convergence in PCA. Continue?" (Yes and No, Yes the default): true
// goes on. Without a handler the iteration goes on.
struct cNipalsContinueQuestion {
    static constexpr const char* kText = "Done 500 iterations without convergence in PCA. Continue?";
    int m_Component = 0;   // from 0
};

// Scores (rows(X) x nComp) of the first nComp components, tolerance 0.001 on the squared change of
// the scores. Answering No to the question gives a result of zeros. Throws CNumericError for a
// negative nComp.
CSharedFloatMatrix NIPALS_PCA(CSharedFloatMatrix& X, int nComp);

// The same on a CMatrix with the caller's tolerance, relative to the scores: a component has
// converged when its scores moved by at most tolerance times their length in the last pass (the
// products summed in double). scores is resized to rows(X) x nComp. Answering No returns at once,
// leaving the columns not yet computed unwritten.
void NIPALS_PCA_Tol(CMatrix<float>& X, CMatrix<float>& scores, int nComp, double tolerance);

}  // namespace numerics
