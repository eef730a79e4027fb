#pragma once
// The program-wide random generator: one MT19937 engine, seeded by the application at start-up
// with the current time, and beside it a uniform distribution on [0, 1) and a standard normal
// distribution. Main thread only; nothing guards them.
#include <cstdint>
#include <random>

namespace numerics {

extern std::mt19937 g_RandomEngine;
extern std::uniform_real_distribution<double> g_UniformDistribution;   // [0, 1)
extern std::normal_distribution<double> g_NormalDistribution;          // mean 0, s.d. 1

// Reseeds the engine and clears the distributions' internal state.
void SeedRandomEngine(std::uint32_t seed);

// Next number of the uniform distribution as float (a value just below 1 can round to 1.0f).
float RandomUniformFloat();
// Next number of the normal distribution as float.
float RandomNormalFloat();

}  // namespace numerics
