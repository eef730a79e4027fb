/*
 * Swaps one stage's old contribution for a new one inside a running sum, so a step never adds up
 * all five stages.
 */
#include "numerics/PinkNoise.h"

#include "numerics/Random.h"

namespace {
// The first stage covers 22347 of the 32768 values of k, about 68%; the last covers only 29942 to
// 30006, about 0.2%.
constexpr int32_t kThreshold[5] = {22347, 27917, 29523, 29942, 30007};
// With this sum, five stages all at -32768 give exactly -2^31, so the running sum fits in 32 bits.
constexpr int32_t kMultiplier[5] = {14055, 12759, 10733, 12273, 15716};   // sum 65536
}  // namespace

CPinkNoise::CPinkNoise() : m_pDist(std::make_unique<std::uniform_int_distribution<int>>(1, 65535))
{
    Reset();
}

void CPinkNoise::Reset()
{
    for (auto& s : m_Stage)
        s = 0;
    m_Sum = 0;
}

int CPinkNoise::Renew(unsigned r1, unsigned r2)
{
    const int32_t k = static_cast<int32_t>(r1 & 0x7FFF);
    const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(r2));
    for (int i = 0; i < 5; ++i)
        if (k < kThreshold[i]) {
            m_Sum -= m_Stage[i];
            m_Stage[i] = v * kMultiplier[i];
            m_Sum += m_Stage[i];
            break;
        }
    return m_Sum >> 16;   // arithmetic: the floor of sum / 65536
}

int CPinkNoise::Generate()
{
    const unsigned r1 = static_cast<unsigned>((*m_pDist)(numerics::g_RandomEngine));
    const unsigned r2 = static_cast<unsigned>((*m_pDist)(numerics::g_RandomEngine));
    return Renew(r1, r2);
}

namespace numerics {

float PinkNoiseSample()
{
    static CPinkNoise generator;
    return static_cast<float>(generator.Generate()) / 8500.0f;
}

}  // namespace numerics
