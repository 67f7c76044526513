/*
 * Expands a 64-bit seed into four 32-bit words that every draw then advances, so the same seed and
 * the same calls repeat the same numbers.
 */
#include "behaviour/random.h"

namespace wingabout {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 31; 0 would shift by the full width, which is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

std::uint64_t MixSeed(std::uint64_t clockTicks, std::uint32_t processId) {
  std::uint64_t x = clockTicks;
  std::uint64_t a = SplitMix64(x);
  // The multiplier is odd, so for equal clock readings different process ids always give different
  // seeds.
  x = a ^ (static_cast<std::uint64_t>(processId) * 0xD6E8FEB86659FD93ull);
  return SplitMix64(x);
}

void DefaultRandom::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

std::uint32_t DefaultRandom::Next() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] changes below.
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

std::uint32_t DefaultRandom::Below(std::uint32_t n) {
  // Returns without advancing the state, and keeps zero out of the modulo.
  if (n <= 1) return 0;
  // Reject the top sliver of the 32-bit range that would favour low values.
  const std::uint32_t limit = static_cast<std::uint32_t>(-n) % n;  // 2^32 mod n
  for (;;) {
    const std::uint32_t r = Next();
    // For n = 10 the limit is 6: 0 to 5 are redrawn, leaving a multiple of 10 values.
    if (r >= limit) return r % n;
  }
}

}  // namespace wingabout
