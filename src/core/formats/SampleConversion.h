#pragma once
// Interleaved 16-bit ADC samples to physical values, raw * scale + offset, as 32-bit floats: the
// inner loop of the readers of integer recordings. On x86-64 processors with AVX2 and FMA a vector
// kernel does the work; it keeps the scale to double precision as a pair of floats, so that its
// result lies within one float step of the portable kernel's (double arithmetic, one rounding).
#include <cstddef>
#include <cstdint>

// frames holds count frames of channels interleaved samples; rows[c] receives channel c's count
// values (a null row is skipped). scales and offsets hold one value per channel.
void ScaleInt16Frames(const std::int16_t* frames, std::size_t channels, std::size_t count, const double* scales,
                      const double* offsets, float* const* rows);

// The same in double arithmetic on any processor.
void ScaleInt16FramesPortable(const std::int16_t* frames, std::size_t channels, std::size_t count,
                              const double* scales, const double* offsets, float* const* rows);
