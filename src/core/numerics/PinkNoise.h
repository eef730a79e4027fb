#pragma once
// Pink (1/f) noise: five random stages renewed at very different rates, summed. Each step renews
// at most one stage, chosen at random with fixed probabilities; all integer arithmetic on 16-bit
// random values drawn from the program-wide MT19937 (Random.h).
#include <cstdint>
#include <memory>
#include <random>

class CPinkNoise {
public:
    CPinkNoise();
    // Sets the five stage contributions and the running sum to 0.
    void Reset();
    // The next value, -32768 .. 32767: Renew with two draws of 1..65535.
    int Generate();
    // One step from two draws r1, r2 (each 1..65535): k = r1 & 0x7FFF picks the first stage whose
    // threshold exceeds k (none from 30007 on), whose contribution becomes r2 taken as a signed
    // 16-bit value times the stage's multiplier. Returns the running sum shifted right by 16.
    int Renew(unsigned r1, unsigned r2);

    int32_t GetRunningSum() const { return m_Sum; }
    int32_t GetContribution(int stage) const { return m_Stage[stage]; }

private:
    int32_t m_Stage[5];
    int32_t m_Sum;
    std::unique_ptr<std::uniform_int_distribution<int>> m_pDist;
};

namespace numerics {

// The expression evaluator's rndp(): one program-wide generator, created on first use, whose
// Generate() is divided by 8500 in single precision.
float PinkNoiseSample();

}  // namespace numerics
