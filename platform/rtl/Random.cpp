// The two pseudo-random generators.
//
// Both walk a Weyl sequence (the state advances by a fixed odd constant) and
// pass each state through an invertible integer mixer. The walk visits every
// state once per period and the mixer is a bijection, so the outputs over a
// period are uniform, and the step is a single atomic addition: concurrent
// callers each get their own value without a lock. The platform generator
// keeps 32 bits of state so that RandSeed can hand out the whole state as
// one 32-bit number; the C generator keeps 64.
#include "platform/rtl/Random.h"

#include "platform/rtl/Clock.h"

#include <atomic>

namespace {

constexpr uint32_t kStep32 = 0x9E3779B9u;
constexpr uint64_t kStep64 = 0x9E3779B97F4A7C15ull;

uint32_t Mix32(uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

uint64_t Mix64(uint64_t x) noexcept
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

std::atomic<uint32_t> platformState{0};
std::atomic<uint64_t> cState{1};

uint32_t NextPlatform() noexcept
{
    return Mix32(platformState.fetch_add(kStep32, std::memory_order_relaxed) + kStep32);
}

}  // namespace

int Random(int k) noexcept
{
    if (k <= 0)
        return 0;
    // The high half of a 32x32 product maps the full 32-bit range onto 0..k-1
    // with a bias below k / 2^32, far under anything the callers could notice.
    const uint64_t scaled = static_cast<uint64_t>(NextPlatform()) * static_cast<uint32_t>(k);
    return static_cast<int>(scaled >> 32);
}

double RandomFloat() noexcept
{
    const uint64_t high = NextPlatform() >> 5;  // 27 bits
    const uint64_t low = NextPlatform() >> 6;   // 26 bits
    return static_cast<double>((high << 26) | low) * 0x1p-53;
}

void Randomize()
{
    Clock& clock = CurrentClock();
    const uint64_t mixed = Mix64(static_cast<uint64_t>(clock.UnixMillis()) ^ (clock.Ticks() * kStep64));
    SetRandSeed(static_cast<uint32_t>(mixed ^ (mixed >> 32)));
}

uint32_t RandSeed() noexcept
{
    return platformState.load(std::memory_order_relaxed);
}

void SetRandSeed(uint32_t seed) noexcept
{
    platformState.store(seed, std::memory_order_relaxed);
}

void CSRand(unsigned seed) noexcept
{
    cState.store(seed, std::memory_order_relaxed);
}

int32_t CRand() noexcept
{
    const uint64_t state = cState.fetch_add(kStep64, std::memory_order_relaxed) + kStep64;
    return static_cast<int32_t>(Mix64(state) >> 33);
}
