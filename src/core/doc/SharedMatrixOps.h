#pragma once
// a - b as a new matrix: a handle sharing a's block, then -= b, which gives it a block of its own
// (a is untouched). b holds at least as many elements as a.
#include "numerics/SharedMatrix.h"

template <typename T>
CSharedMatrix<T> operator-(const CSharedMatrix<T>& a, const CSharedMatrix<T>& b)
{
    CSharedMatrix<T> result(a);
    result -= b;
    return result;
}
