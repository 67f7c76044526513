// The font libraries: tried once, their failure kept and said again.
#include "platform/draw/font_libraries.h"

#include <gtest/gtest.h>

#include <string>

namespace wingabout::draw {
namespace {

// Calls LoadOnce repeatedly with a loader that counts its runs, once failing and once succeeding;
// each test has its own type, so neither meets a result kept for the other.
struct NoSuchApi {
  void* Library = nullptr;
};

TEST(FontLibraries, AFailedLoadIsTriedOnceAndItsReasonKept) {
  int tries = 0;
  const auto load = [&tries](NoSuchApi& api, std::string& failure) {
    ++tries;
    api.Library = OpenLibrary("libwingabout-no-such-font-library.so.9", failure);
  };
  for (int i = 0; i < 3; ++i) {
    // The string is new in each round, so the reason in rounds two and three must come from what
    // the first try left.
    std::string error;
    EXPECT_EQ(LoadOnce<NoSuchApi>(error, load), nullptr);
    EXPECT_NE(error.find("libwingabout-no-such-font-library.so.9"), std::string::npos) << error;
  }
  EXPECT_EQ(tries, 1);
}

struct LoadedApi {
  int Calls = 0;
};

TEST(FontLibraries, ALoadThatWorkedAnswersTheSameApiWithoutAReason) {
  const auto load = [](LoadedApi& api, std::string&) { ++api.Calls; };
  std::string error = "stale";
  const LoadedApi* first = LoadOnce<LoadedApi>(error, load);
  ASSERT_NE(first, nullptr);
  // Success also clears a reason left over from earlier.
  EXPECT_EQ(error, "");
  EXPECT_EQ(LoadOnce<LoadedApi>(error, load), first);
  EXPECT_EQ(first->Calls, 1);
}

}  // namespace
}  // namespace wingabout::draw
