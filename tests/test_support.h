// Shared fixtures for the unit tests: a form on the null shell, and a
// random generator that plays back a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "platform/null/null_platform.h"

namespace wingabout {

// A failed comparison of windows says what each showed.
inline void PrintTo(const NullWindow& w, std::ostream* os) {
  *os << "{" << w.Left << "," << w.Top << " " << w.Width << "x" << w.Height << (w.Shown ? " shown" : " hidden")
      << (w.Above ? " above" : "") << " frame " << w.Frame << "}";
}

}  // namespace wingabout

namespace wingabout::test {

// Hands out scripted values and records every n asked for, so a test can
// check the order of the draws. Past the end of the script it answers 0.
class ScriptedRandom final : public Random {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::vector<std::uint32_t> script) : script_(script.begin(), script.end()) {}

  void Push(std::initializer_list<std::uint32_t> values) { script_.insert(script_.end(), values); }
  void Seed(std::uint64_t seed) override {
    seeds.push_back(seed);
    if (order) order->push_back("Seed");
  }
  std::uint32_t Below(std::uint32_t n) override {
    asked.push_back(n);
    if (script_.empty()) return 0;
    const std::uint32_t v = script_.front();
    script_.pop_front();
    EXPECT_LT(v, n) << "scripted value out of range";
    return v;
  }

  std::vector<std::uint32_t> asked;
  std::vector<std::uint64_t> seeds;
  // Where the seeding is written down among other steps ("Seed"), if anywhere.
  std::vector<std::string>* order = nullptr;

 private:
  std::deque<std::uint32_t> script_;
};

// Names parameterised cases by their index ("Case3").
template <class T>
std::string CaseIndexName(const ::testing::TestParamInfo<T>& param) {
  return "Case" + std::to_string(param.index);
}

// A fly of its own on a Windows-like shell whose layered style is a step of
// each draw or not, started with FormFixture's first plan and walked one
// tick (which restarts the timer at 10 ms): for a test that compares the two.
struct WalkingFlyOn {
  NullPlatform platform{NullPlatform::WindowsLike};
  FlyState state;
  ScriptedRandom random;
  std::unique_ptr<TfrmMain> form;
  explicit WalkingFlyOn(bool layeredStep) {
    platform.World.Has.LayeredStyle = layeredStep;
    random.Push({0, 0, 1, 1, 99});
    form = std::make_unique<TfrmMain>(platform, state, random);
    form->Show();
    platform.FireTimer(*form);
  }
};

// A form over its own state on the null shell.
struct FormFixture : ::testing::Test {
  NullPlatform platform{NullPlatform::WindowsLike};
  FlyState state;
  ScriptedRandom random;
  std::unique_ptr<TfrmMain> form;

  TfrmMain& Form() {
    if (!form) form = std::make_unique<TfrmMain>(platform, state, random);
    return *form;
  }
  // Runs the start-up with a first plan of: base 0 (heading 1), length
  // draw 0, neighbour draw 1 (the base), short rest draw 1, delay draw 99.
  void StartUp() {
    random.Push({0, 0, 1, 1, 99});
    Form().Show();
  }
  // Stands the window at (left, top), as a handler does, the shell told.
  void PlaceWindow(int left, int top) {
    form->SetLeft(left);
    form->SetTop(top);
    form->Flush();
  }
};

}  // namespace wingabout::test
