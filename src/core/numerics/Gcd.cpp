#include "numerics/Gcd.h"

namespace numerics {

namespace {

// Remainder with the dividend's sign; x % -1 is 0 without evaluating the overflowing INT_MIN % -1.
template <typename T>
T Rem(T x, T y)
{
    return y == T(-1) ? T(0) : x % y;
}

template <typename T>
T GcdOf(T a, T b)
{
    while (b != 0) {
        const T r = Rem(a, b);
        a = b;
        b = r;
    }
    return a;
}

// l / Gcd(l, v) * v, division first. Formed in 128 bits and narrowed, which wraps as the
// machine arithmetic would where the result does not fit. A zero divisor (both 0) gives 0.
template <typename T>
T LcmStep(T l, T v)
{
    const T g = GcdOf(l, v);
    if (g == 0)
        return 0;
    const __int128 q = static_cast<__int128>(l) / g;
    const unsigned __int128 p = static_cast<unsigned __int128>(q) * static_cast<unsigned __int128>(static_cast<__int128>(v));
    return static_cast<T>(static_cast<std::uint64_t>(p));
}

// Folds the array from its first value with step(running, next).
template <typename T, typename Step>
T Fold(const T* values, int count, Step step)
{
    if (!values || count < 1)
        return 0;
    T v = values[0];
    for (int i = 1; i < count; ++i)
        v = step(v, values[i]);
    return v;
}

} // namespace

int Gcd(const int* a, const int* b) { return GcdOf(*a, *b); }
std::int64_t Gcd64(const std::int64_t* a, const std::int64_t* b) { return GcdOf(*a, *b); }
int ArrayGcd(const int* values, int count) { return Fold(values, count, GcdOf<int>); }
std::int64_t ArrayGcd64(const std::int64_t* values, int count) { return Fold(values, count, GcdOf<std::int64_t>); }
int Lcm(const int* a, const int* b) { return LcmStep(*a, *b); }
int ArrayLcm(const int* values, int count) { return Fold(values, count, LcmStep<int>); }
std::int64_t ArrayLcm64(const std::int64_t* values, int count) { return Fold(values, count, LcmStep<std::int64_t>); }

}  // namespace numerics
