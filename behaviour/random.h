// The process's one pseudo-random generator.
#pragma once

#include <cstdint>

namespace wingabout {

class Random {
 public:
  virtual ~Random() = default;
  // Reseeds the generator.
  virtual void Seed(std::uint64_t seed) = 0;
  // A uniform integer from 0 to n - 1; n must be at least 1.
  virtual std::uint32_t Below(std::uint32_t n) = 0;
};

// Folds a clock reading and a process id into one well-mixed seed, so that
// copies started in the same instant still get different generators.
std::uint64_t MixSeed(std::uint64_t clockTicks, std::uint32_t processId);

// xoshiro128** seeded through splitmix64; draws below n by rejection, so
// there is no modulo bias.
class DefaultRandom final : public Random {
 public:
  DefaultRandom() { Seed(0); }
  void Seed(std::uint64_t seed) override;
  std::uint32_t Below(std::uint32_t n) override;
  std::uint32_t Next();

 private:
  std::uint32_t s_[4] = {};
};

}  // namespace wingabout
