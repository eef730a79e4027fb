#pragma once

namespace numerics {

// Finite mixture of normal, exponential, Poisson-type or binomial-type components fitted to
// grouped data by expectation-maximisation. Arrays are ONE-based.

// Kinds of component.
enum : int { MIXTURE_NORMAL = 1, MIXTURE_EXPONENTIAL = 2, MIXTURE_POISSON = 3, MIXTURE_BINOMIAL = 4 };

// Fits nComp components of the given kind to nClass classes with values X[1..nClass] (ascending)
// and frequencies freq[1..nClass] summing to total. P, mean and sd [1..nComp] hold the starting
// values and receive the estimates (sd only for the normal kind). Iterates until the log-likelihood
// changes by no more than tolerance. The Poisson and binomial kinds expect the classes 0, 1, 2, ...
// (binomial: N = X[nClass]).
// Result: 0 fitted;
//   1 kind not 1..4, or fewer than one component or class;
//   5 class values not ascending; 6 total < 2 nClass or a negative frequency;
//   7 a negative class value for a kind other than normal;
//   2 a proportion outside [0, 1]; 3 a mean outside [X[1], X[nClass]]; 4 a negative sd;
//   8 two equal means (kinds 2 to 4); 9 two equal means and sds (normal);
//   10 no convergence: 100,000 iterations, or the likelihood or the estimates stopped being numbers.
// The arguments marked unused are accepted for the callers' sake and ignored.
int mixture(int kind, int nComp, int nClass, int unused1, const float* X, const int* freq, float* P,
            float* mean, float* sd, float tolerance, int total, int unused2, int unused3);

// The self test: two exponential components fitted to a fixed table of 39 classes of width 0.5
// (values 0.25, 0.75, ... 19.25), from proportions 0.1 and 0.9 and means 1 and 10, tolerance 1e-9.
// Traces "return value from mixture = %d\n" and gives the fault code with the estimates.
struct SMixtureTestResult {
    int fault = 0;
    float p[2] = {};
    float mean[2] = {};
};
SMixtureTestResult TestMixture();

}  // namespace numerics
