// Pseudo-random numbers: the platform generator and the C library pair.
//
// Two independent generators, as the program's two heritages expect. The
// platform one (Random, RandomFloat, Randomize, RandSeed) serves the chart
// and skin code; the C pair (CSRand, CRand) serves code written against the C
// library, which needs 31 random bits per call because it builds session ids
// from values below 1000000. Both are deterministic for a given seed, safe to
// call from several threads, and not suitable for secrets.
#pragma once

#include <cstdint>

// A value in 0 .. k-1; 0 when k <= 0.
[[nodiscard]] int Random(int k) noexcept;
// A value in [0, 1) with 53 random bits.
[[nodiscard]] double RandomFloat() noexcept;
// Seeds the platform generator from the current clock (wall clock and ticks),
// so a test that installs a ManualClock gets a repeatable sequence.
void Randomize();
// The generator's whole state. Reading it and writing it back later replays
// the sequence from that point.
[[nodiscard]] uint32_t RandSeed() noexcept;
void SetRandSeed(uint32_t seed) noexcept;

// The C library pair. CRand gives 0 .. CRandMax; before any CSRand call the
// sequence is the one CSRand(1) starts.
inline constexpr int32_t CRandMax = 0x7FFFFFFF;
void CSRand(unsigned seed) noexcept;
[[nodiscard]] int32_t CRand() noexcept;
