#pragma once
// Greatest common divisors and least common multiples of integers and integer arrays, as the
// Spike2 and EDF readers use them on per-channel divisors.
//
// Euclid's algorithm with the remainder taking the dividend's sign, so the result's sign follows
// the remainders (Gcd(4, -6) is -2). Arithmetic that would overflow wraps modulo 2^32 or 2^64
// instead of being undefined; a least common multiple involving two zeros is 0.

#include <cstdint>

namespace numerics {

int Gcd(const int* a, const int* b);
std::int64_t Gcd64(const std::int64_t* a, const std::int64_t* b);

// The running value starts at the first element; count must be at least 1 (0 is returned for an
// empty array).
int ArrayGcd(const int* values, int count);
std::int64_t ArrayGcd64(const std::int64_t* values, int count);

// a / Gcd(a, b) * b, the division first.
int Lcm(const int* a, const int* b);
int ArrayLcm(const int* values, int count);
std::int64_t ArrayLcm64(const std::int64_t* values, int count);

}  // namespace numerics
