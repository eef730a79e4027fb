/*
 * Feeds both distributions from one engine, so a draw from either moves the sequence the other
 * sees.
 */
#include "numerics/Random.h"

namespace numerics {

std::mt19937 g_RandomEngine;
std::uniform_real_distribution<double> g_UniformDistribution(0.0, 1.0);
std::normal_distribution<double> g_NormalDistribution(0.0, 1.0);

void SeedRandomEngine(std::uint32_t seed)
{
    g_RandomEngine.seed(seed);
    g_UniformDistribution.reset();
    // Drops a normal value held over from before the reseed.
    g_NormalDistribution.reset();
}

float RandomUniformFloat() { return static_cast<float>(g_UniformDistribution(g_RandomEngine)); }

float RandomNormalFloat() { return static_cast<float>(g_NormalDistribution(g_RandomEngine)); }

}  // namespace numerics
