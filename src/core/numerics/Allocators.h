#pragma once
// Vectors, matrices and 3-D arrays whose valid indices start at an arbitrary lower bound
// (one in every use), for the one-based linear-algebra routines.
//
// A vector lo..hi is one block of hi - lo + 2 elements handed out so that indices lo..hi address
// the block's elements 1..hi - lo + 1. A matrix is a block of row pointers plus one contiguous
// block holding all rows in order. Allocation failure (or bounds whose sizes cannot be formed)
// throws CNumericError with the allocator's own text; nothing is left allocated then.

#include <stdexcept>
#include <string>

// Thrown by NumericFatalError; what() is the text it was given.
class CNumericError : public std::runtime_error {
public:
    explicit CNumericError(const std::string& text) : std::runtime_error(text) {}
};

namespace numerics {

// Reports a numeric error the routines cannot recover from by throwing CNumericError. Never
// returns; it does not end the process, so the caller's command fails and documents stay open.
[[noreturn]] void NumericFatalError(const char* text);

float* vector(long lo, long hi);
int* ivector(long lo, long hi);
unsigned char* cvector(long lo, long hi);
unsigned long* lvector(long lo, long hi);
double* dvector(long lo, long hi);

float** matrix(long rlo, long rhi, long clo, long chi);
double** double_matrix(long rlo, long rhi, long clo, long chi);
int** int_matrix(long rlo, long rhi, long clo, long chi);

// A new row-pointer block for rows newRlo .. newRlo + oldRhi - oldRlo, pointing into a so that
// [newRlo][newClo] is a[oldRlo][oldClo]. No elements are copied; oldChi is not used.
float** submatrix(float** a, long oldRlo, long oldRhi, long oldClo, long oldChi, long newRlo, long newClo);
// Row pointers that view the flat row-major array a as a matrix with these bounds.
float** convert_matrix(float* a, long rlo, long rhi, long clo, long chi);
float*** f3tensor(long rlo, long rhi, long clo, long chi, long dlo, long dhi);

void release_vector(float* v, long lo, long hi);
void release_ivector(int* v, long lo, long hi);
void release_cvector(unsigned char* v, long lo, long hi);
void release_lvector(unsigned long* v, long lo, long hi);
void release_dvector(double* v, long lo, long hi);

void release_matrix(float** m, long rlo, long rhi, long clo, long chi);
void release_double_matrix(double** m, long rlo, long rhi, long clo, long chi);
void release_int_matrix(int** m, long rlo, long rhi, long clo, long chi);

// Free only the row-pointer block; the viewed elements stay untouched.
void release_submatrix(float** b, long rlo, long rhi, long clo, long chi);
void release_convert_matrix(float** b, long rlo, long rhi, long clo, long chi);

void release_f3tensor(float*** t, long rlo, long rhi, long clo, long chi, long dlo, long dhi);

}  // namespace numerics
