#pragma once
// CArbitraryArithSettings: trace arithmetic ("CArbitraryArith", batch name "Trace arithmetic"): one
// trace computed, sample by sample, from an expression of every trace's value at that sample (x1 to
// xN, a to h for x1 to x8) and its absolute time in ms (t, x, xt). The result replaces the target
// trace or is added after it. Settings-file level after the single-trace level: int32 1, the
// expression, int32 target trace (one-based).
#include "transforms/TransformTraceSettings.h"

class CArbitraryArithSettings : public CTransformTraceSettings {
public:
    CArbitraryArithSettings();

    std::string GetRuntimeClassName() const override { return "CArbitraryArith"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // OK's test: the expression evaluated once with every trace value and the time 0 for a document
    // of numTraces traces sampled at interval ms. False when it does not parse (the parser's message
    // has been shown) or gives NaN.
    bool CheckExpression(int numTraces, double interval) const;
    // The preview's test: evaluated with every value and the time 1.0; a parse error is shown.
    void TestExpressionAtOne(int numTraces, double interval) const;
    // The trace list becomes the target trace ("%d"): the per-trace transform works on it alone.
    void SetTraceListToTarget();

    std::string m_Expression = "0";
    int m_TargetTrace = 1;   // one-based, 1 to 128
};
