/*
 * Hands out vectors, matrices and three-dimensional arrays that are indexed from a chosen lower
 * bound instead of 0. A block made here has one spare element in front, and Shift offsets its
 * pointer so that index lo meets element 1; Unshift reverses this for free. A release therefore
 * needs the lower bounds of the allocation, while the upper ones are ignored. Elements are left
 * uninitialised. A failed allocation, or bounds that make no valid size, ends in
 * NumericFatalError, which throws.
 */
#include "numerics/Allocators.h"

#include <cstdint>
#include <cstdlib>

namespace numerics {

// Must not return: the allocators go on to use the pointer right after calling it. A null text
// becomes an empty message.
void NumericFatalError(const char* text)
{
    throw CNumericError(text ? text : "");
}

namespace {

// Number of elements hi - lo + 1 of the bounds lo..hi; false when negative or not representable.
bool Extent(long lo, long hi, std::size_t& n)
{
    long d = 0;
    // Bounds 1..0 give d = -1, an empty range of 0 elements, while 1..-1 is refused. LONG_MAX is
    // refused because d + 1 would overflow.
    if (__builtin_sub_overflow(hi, lo, &d) || d < -1 || d == __LONG_MAX__)
        return false;
    n = static_cast<std::size_t>(d + 1);
    return true;
}

// Product a * b + extra, false on overflow.
bool BlockSize(std::size_t a, std::size_t b, std::size_t extra, std::size_t& n)
{
    return !__builtin_mul_overflow(a, b, &n) && !__builtin_add_overflow(n, extra, &n);
}

template <typename T>
T* AllocBlock(std::size_t count)
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, sizeof(T), &bytes))
        return nullptr;
    return static_cast<T*>(std::malloc(bytes));
}

// The pointer handed out for a block whose element 1 is to be addressed by index lo: start + 1 - lo.
// Formed as an address so that no out-of-range pointer arithmetic takes place here.
template <typename T>
T* Shift(T* start, long lo)
{
    // For lo = 5 the pointer moves back 4 elements, so p[5] is start[1]. The unsigned arithmetic
    // wraps, which makes a negative offset work.
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(start);
    return reinterpret_cast<T*>(a + static_cast<std::uintptr_t>(1 - static_cast<std::intmax_t>(lo)) * sizeof(T));
}

// The block's start again from a handed-out pointer: p + lo - 1.
template <typename T>
T* Unshift(T* p, long lo)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<T*>(a + static_cast<std::uintptr_t>(static_cast<std::intmax_t>(lo) - 1) * sizeof(T));
}

// The spare element keeps the request above zero bytes even for an empty range, so null can only
// mean failure; n + 1 > n catches the wrap to 0.
template <typename T>
T* MakeVector(long lo, long hi, const char* failText)
{
    std::size_t n = 0;
    T* v = Extent(lo, hi, n) && n + 1 > n ? AllocBlock<T>(n + 1) : nullptr;
    if (!v)
        NumericFatalError(failText);
    return Shift(v, lo);
}

template <typename T>
void FreeVector(T* v, long lo)
{
    if (v)
        std::free(Unshift(v, lo));
}

// Uses two blocks: row pointers, and the elements of the rows one after another. Rows 1..2 and
// columns 0..2 need 7 elements with the spare one; m[1][0] is e[1] and m[2][0] is e[4].
template <typename T>
T** MakeMatrix(long rlo, long rhi, long clo, long chi)
{
    std::size_t nrow = 0, ncol = 0, nel = 0;
    const bool ok = Extent(rlo, rhi, nrow) && Extent(clo, chi, ncol) && BlockSize(nrow, ncol, 1, nel)
                    && nrow < SIZE_MAX - 1;
    // The row block keeps at least one row slot, so that the element block is always reachable
    // through the first row (also for an empty row range).
    T** m = ok ? AllocBlock<T*>((nrow ? nrow : 1) + 1) : nullptr;
    if (!m)
        NumericFatalError("allocation failure 1 in matrix()");
    T* e = AllocBlock<T>(nel);
    if (!e) {
        std::free(m);
        NumericFatalError("allocation failure 2 in matrix()");
    }
    m[1] = Shift(e, clo);
    for (std::size_t i = 2; i <= nrow; ++i)
        m[i] = m[i - 1] + ncol;
    return Shift(m, rlo);
}

template <typename T>
void FreeMatrix(T** m, long rlo, long clo)
{
    if (!m)
        return;
    // Elements go first, since their address is read from the row block. m[rlo] must still be the
    // pointer set at allocation; after swapping row pointers it would lead free to a wrong
    // address.
    std::free(Unshift(m[rlo], clo));
    std::free(Unshift(m, rlo));
}

} // namespace

float* vector(long lo, long hi) { return MakeVector<float>(lo, hi, "allocation failure in vector()"); }
int* ivector(long lo, long hi) { return MakeVector<int>(lo, hi, "allocation failure in ivector()"); }
unsigned char* cvector(long lo, long hi) { return MakeVector<unsigned char>(lo, hi, "allocation failure in cvector()"); }
unsigned long* lvector(long lo, long hi) { return MakeVector<unsigned long>(lo, hi, "allocation failure in lvector()"); }
double* dvector(long lo, long hi) { return MakeVector<double>(lo, hi, "allocation failure in dvector()"); }

float** matrix(long rlo, long rhi, long clo, long chi) { return MakeMatrix<float>(rlo, rhi, clo, chi); }
double** double_matrix(long rlo, long rhi, long clo, long chi) { return MakeMatrix<double>(rlo, rhi, clo, chi); }
int** int_matrix(long rlo, long rhi, long clo, long chi) { return MakeMatrix<int>(rlo, rhi, clo, chi); }

// Builds new row pointers into the elements of a and copies none of them, so a must outlive the
// result. With oldClo = 3 and newClo = 1 the rows move on by 2 floats, making column 1 the old
// column 3.
float** submatrix(float** a, long oldRlo, long oldRhi, long oldClo, long /*oldChi*/, long newRlo, long newClo)
{
    std::size_t nrow = 0;
    float** m = Extent(oldRlo, oldRhi, nrow) && nrow < SIZE_MAX ? AllocBlock<float*>(nrow + 1) : nullptr;
    if (!m)
        NumericFatalError("allocation failure in submatrix()");
    const std::uintptr_t shift = static_cast<std::uintptr_t>(static_cast<std::intmax_t>(oldClo) - newClo) * sizeof(float);
    for (std::size_t i = 0; i < nrow; ++i)
        m[i + 1] = reinterpret_cast<float*>(reinterpret_cast<std::uintptr_t>(a[oldRlo + static_cast<long>(i)]) + shift);
    return Shift(m, newRlo);
}

// Puts row pointers over the caller's contiguous array, row after row. With 3 columns, the second
// row starts at a[3]. The array stays the caller's and needs no spare element.
float** convert_matrix(float* a, long rlo, long rhi, long clo, long chi)
{
    std::size_t nrow = 0, ncol = 0;
    float** m = Extent(rlo, rhi, nrow) && Extent(clo, chi, ncol) && nrow < SIZE_MAX - 1
                    ? AllocBlock<float*>((nrow ? nrow : 1) + 1) : nullptr;
    if (!m)
        NumericFatalError("allocation failure in convert_matrix()");
    // Row rlo starts at a[0]; the handed-out row pointer is a - clo, formed as an address.
    m[1] = reinterpret_cast<float*>(reinterpret_cast<std::uintptr_t>(a)
                                    - static_cast<std::uintptr_t>(static_cast<std::intmax_t>(clo)) * sizeof(float));
    for (std::size_t i = 2; i <= nrow; ++i)
        m[i] = m[i - 1] + ncol;
    return Shift(m, rlo);
}

// Three blocks: t points into rc, which points into e. For sizes 2 x 3 x 4 the last element is (1
// * 3 + 2) * 4 + 3 = 23 places after the first, at e[24], and nel is 25.
float*** f3tensor(long rlo, long rhi, long clo, long chi, long dlo, long dhi)
{
    std::size_t nrow = 0, ncol = 0, ndep = 0, nrc = 0, nel = 0;
    const bool ok = Extent(rlo, rhi, nrow) && Extent(clo, chi, ncol) && Extent(dlo, dhi, ndep)
                    && BlockSize(nrow, ncol, 0, nrc) && BlockSize(nrc, ndep, 1, nel) && nrc < SIZE_MAX - 1
                    && nrow < SIZE_MAX - 1;
    float*** t = ok ? AllocBlock<float**>((nrow ? nrow : 1) + 1) : nullptr;
    if (!t)
        NumericFatalError("allocation failure 1 in f3tensor()");
    float** rc = AllocBlock<float*>((nrc ? nrc : 1) + 1);
    if (!rc) {
        std::free(t);
        NumericFatalError("allocation failure 2 in f3tensor()");
    }
    float* e = AllocBlock<float>(nel);
    if (!e) {
        std::free(rc);
        std::free(t);
        NumericFatalError("allocation failure 3 in f3tensor()");
    }
    // Zero-based slots here; the bounds are applied by Shift when handing out.
    rc[1] = Shift(e, dlo);
    t[1] = Shift(rc, clo);
    for (std::size_t k = 2; k <= nrc; ++k)
        rc[k] = rc[k - 1] + ndep;
    for (std::size_t i = 2; i <= nrow; ++i)
        t[i] = t[i - 1] + ncol;
    return Shift(t, rlo);
}

void release_vector(float* v, long lo, long) { FreeVector(v, lo); }
void release_ivector(int* v, long lo, long) { FreeVector(v, lo); }
void release_cvector(unsigned char* v, long lo, long) { FreeVector(v, lo); }
void release_lvector(unsigned long* v, long lo, long) { FreeVector(v, lo); }
void release_dvector(double* v, long lo, long) { FreeVector(v, lo); }

void release_matrix(float** m, long rlo, long, long clo, long) { FreeMatrix(m, rlo, clo); }
void release_double_matrix(double** m, long rlo, long, long clo, long) { FreeMatrix(m, rlo, clo); }
void release_int_matrix(int** m, long rlo, long, long clo, long) { FreeMatrix(m, rlo, clo); }

// Frees the row pointers alone; the elements belong to the original matrix.
void release_submatrix(float** b, long rlo, long, long, long) { FreeVector(b, rlo); }
void release_convert_matrix(float** b, long rlo, long, long, long) { FreeVector(b, rlo); }

void release_f3tensor(float*** t, long rlo, long, long clo, long, long dlo, long)
{
    if (!t)
        return;
    // From the inside out, because each address is read from a block that is freed later.
    std::free(Unshift(t[rlo][clo], dlo));
    std::free(Unshift(t[rlo], clo));
    std::free(Unshift(t, rlo));
}

}  // namespace numerics
