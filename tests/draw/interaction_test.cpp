// How the menu and the message boxes answer the pointer and the keys.
#include "platform/draw/interaction.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "tests/draw/fly_menu.h"

namespace wingabout::draw {
namespace {

// A point on each row of the fly's menu at 96 DPI (tests/draw/fly_menu.h).
constexpr int kX = 40;
// Heights inside rows 0, 1, 2, 6 and 8 of the menu. They hold only for the 96 DPI layout with
// ascent 13 and descent 4, which the tests below build.
constexpr int kAbout = 14, kSeparator = 29, kOnTop = 44, kAdd5 = 120, kExit = 150;

// One user action as plain data, so that a test case can be a list of them. Only Move and Release
// use the position, and only Key uses the key; PressOn and PressOff say whether a button press
// landed on the menu.
struct Event {
  enum Kind { Move, Leave, PressOn, PressOff, Release, Key, Dismiss, Closed } kind;
  int x = 0, y = 0;
  DialogKey key = DialogKey::Other;
};
Event MoveTo(int x, int y) { return {Event::Move, x, y}; }
Event ReleaseAt(int x, int y) { return {Event::Release, x, y}; }
Event Press(DialogKey key) { return {Event::Key, 0, 0, key}; }
const Event kLeave{Event::Leave}, kPressOn{Event::PressOn}, kPressOff{Event::PressOff}, kDismiss{Event::Dismiss},
    kClosed{Event::Closed};

// Passes one event to the tracker and drops what the call returns. Whether the highlight moved is
// checked separately in SaysWhenTheHighlightMoved.
void Apply(MenuTracking& t, const Event& e) {
  switch (e.kind) {
    case Event::Move: t.PointerMoved(e.x, e.y); break;
    case Event::Leave: t.PointerLeft(); break;
    case Event::PressOn: t.ButtonPressed(true); break;
    case Event::PressOff: t.ButtonPressed(false); break;
    case Event::Release: t.ButtonReleased(e.x, e.y); break;
    case Event::Key: t.KeyPressed(e.key); break;
    case Event::Dismiss: t.Dismiss(); break;
    case Event::Closed: t.Closed(); break;
  }
}

TEST(MenuTracking, ChoosesDismissesOrStaysOpenAsTheUserDid) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    bool done;
    const char* chosen;  // nullptr: nothing
  };
  // A release chooses only after a press on the menu or a pointer move onto an item; otherwise the
  // right-click that opened the menu would choose whatever lies under it. A release also uses up
  // the press, so a second one chooses nothing. The position x = 200 is off the menu, which is 140
  // wide. Dismiss takes back a choice already made, while Closed keeps it.
  const Case cases[] = {
      {"the release of the right-click that opened it", {ReleaseAt(kX, kOnTop)}, false, nullptr},
      {"that release after a drag onto an item", {MoveTo(kX, kOnTop), ReleaseAt(kX, kOnTop)}, true, "OnTop"},
      {"a click on an item", {kPressOn, ReleaseAt(kX, kExit)}, true, "Exit"},
      {"a click on a separator", {kPressOn, ReleaseAt(kX, kSeparator)}, false, nullptr},
      {"a click on a disabled item", {kPressOn, ReleaseAt(kX, kAdd5)}, false, nullptr},
      {"a press begun on it, released off it", {kPressOn, ReleaseAt(200, kOnTop)}, false, nullptr},
      {"a release long after the last press", {kPressOn, ReleaseAt(200, kOnTop), ReleaseAt(kX, kOnTop)}, false,
       nullptr},
      {"a press off the menu", {MoveTo(kX, kOnTop), kPressOff}, true, nullptr},
      {"Escape", {MoveTo(kX, kOnTop), Press(DialogKey::Escape)}, true, nullptr},
      {"Down, Down, Enter: past the separator",
       {Press(DialogKey::Down), Press(DialogKey::Down), Press(DialogKey::Enter)}, true, "OnTop"},
      {"Up from nothing wraps to the last", {Press(DialogKey::Up), Press(DialogKey::Enter)}, true, "Exit"},
      {"Enter with nothing highlighted", {Press(DialogKey::Enter)}, false, nullptr},
      {"Enter after the pointer left", {MoveTo(kX, kAbout), kLeave, Press(DialogKey::Enter)}, false, nullptr},
      {"a key it does not know", {MoveTo(kX, kAbout), Press(DialogKey::Other)}, false, nullptr},
      {"dismissed from inside the loop after a choice", {MoveTo(kX, kOnTop), ReleaseAt(kX, kOnTop), kDismiss}, true,
       nullptr},
      {"taken away by the system after a choice", {MoveTo(kX, kOnTop), ReleaseAt(kX, kOnTop), kClosed}, true,
       "OnTop"},
  };
  const std::vector<MenuEntry> menu = FlyMenu();
  const MenuRows rows = FlyMenuRows(menu, MenuLayoutFor(1.0, {13, 4}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tracker for each case, since a press, a highlight or a choice would otherwise carry
    // over into the next one.
    MenuTracking t(rows);
    for (const Event& e : c.events) Apply(t, e);
    EXPECT_EQ(t.Done(), c.done);
    // Chosen is null when nothing was chosen, so both sides fall back to the same placeholder text
    // and can be compared as strings.
    EXPECT_EQ(t.Chosen() ? t.Chosen()->Caption : std::string("(none)"), c.chosen ? c.chosen : "(none)");
  }
}

// The shell redraws only when the highlight really moved.
TEST(MenuTracking, SaysWhenTheHighlightMoved) {
  const std::vector<MenuEntry> menu = FlyMenu();
  const MenuRows rows = FlyMenuRows(menu, MenuLayoutFor(1.0, {13, 4}));
  MenuTracking t(rows);
  // The steps run on one tracker, so each starts from the highlight the last one left; -1 means no
  // row. Going from the separator to the disabled item is no move, as both give -1. Down from -1
  // lands on row 0, and a second leave changes nothing.
  const struct {
    Event event;
    bool moved;
    int highlighted;
  } steps[] = {
      {MoveTo(kX, kOnTop), true, 2},        {MoveTo(kX + 5, kOnTop + 3), false, 2},
      {MoveTo(kX, kSeparator), true, -1},   {MoveTo(kX, kAdd5), false, -1},
      {Press(DialogKey::Down), true, 0},    {Press(DialogKey::Escape), false, 0},
      {MoveTo(kX, kExit), true, 8},         {kLeave, true, -1},
      {kLeave, false, -1},
  };
  for (const auto& s : steps) {
    const Event& e = s.event;
    // Each step makes exactly one call, as the call itself moves the highlight. Kinds other than
    // Move and Leave all go to KeyPressed, so the table may hold only these two and Key.
    const bool moved = e.kind == Event::Move    ? t.PointerMoved(e.x, e.y)
                       : e.kind == Event::Leave ? t.PointerLeft()
                                                : t.KeyPressed(e.key);
    EXPECT_EQ(moved, s.moved) << "at " << e.x << "," << e.y;
    EXPECT_EQ(t.Highlighted(), s.highlighted) << "at " << e.x << "," << e.y;
  }
}

TEST(DialogKey, LinuxInputCodesOfEveryLayout) {
  // These codes name keys by position, before any keyboard layout applies. The keypad's Enter and
  // the space bar count as Enter, and code 0, which is no key, gives Other.
  const struct {
    std::uint32_t code;
    DialogKey key;
  } cases[] = {
      {KEY_ESC, DialogKey::Escape}, {KEY_UP, DialogKey::Up},       {KEY_DOWN, DialogKey::Down},
      {KEY_ENTER, DialogKey::Enter}, {KEY_KPENTER, DialogKey::Enter}, {KEY_SPACE, DialogKey::Enter},
      {KEY_A, DialogKey::Other},     {KEY_TAB, DialogKey::Other},     {0, DialogKey::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogKeyOfEvdev(c.code), c.key) << c.code;
}

TEST(MessageTracking, OkClosesOnlyWhenPressedAndReleasedOnIt) {
  // At 96 DPI a one-line box is 220 x 89, its button 80 x 26 at (70, 51).
  const MessageFace face(MessageLayoutFor(1.0, {13, 4}), "Hello", false, FakeWidth);
  // The points below rest on this place, so the test stops here if it is wrong: (220 - 80) / 2 =
  // 70 and 89 - 12 - 26 = 51. The button then covers x 70 to 149 and y 51 to 76, which makes (149,
  // 76) its last pixel and (150, 77) the first one past the corner.
  ASSERT_EQ(face.ButtonX(), 70);
  ASSERT_EQ(face.ButtonY(), 51);
  const int onX = 100, onY = 60, offX = 20, offY = 20;
  // Both halves of the click must land on the button. Sliding from (100, 60) to (110, 65) stays on
  // it and closes the box; a press begun elsewhere does not count even when it is released on the
  // button.
  const struct {
    const char* what;
    int pressX, pressY, releaseX, releaseY;
    bool pressed, done;  // pressed: while held
  } cases[] = {
      {"on, released on", onX, onY, onX + 10, onY + 5, true, true},
      {"on, released off", onX, onY, offX, offY, true, false},
      {"off, released on", offX, offY, onX, onY, false, false},
      {"on its last pixel", 149, 76, 149, 76, true, true},
      {"just past its corner", 150, 77, 150, 77, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageTracking t(face);
    t.ButtonPressed(c.pressX, c.pressY);
    EXPECT_EQ(t.Pressed(), c.pressed);
    t.ButtonReleased(c.releaseX, c.releaseY);
    // The release ends the pressed look in every case, also when it falls off the button and the
    // box stays open.
    EXPECT_FALSE(t.Pressed());
    EXPECT_EQ(t.Done(), c.done);
  }
  for (const auto& [key, closes] : {std::pair{DialogKey::Enter, true}, std::pair{DialogKey::Escape, true},
                                    std::pair{DialogKey::Up, false}, std::pair{DialogKey::Other, false}}) {
    // The box is new for each key, so that Enter closing it cannot pass for the effect of a later
    // key. Keys act on the press alone, with no release to wait for.
    MessageTracking t(face);
    t.KeyPressed(key);
    EXPECT_EQ(t.Done(), closes) << static_cast<int>(key);
  }
}

}  // namespace
}  // namespace wingabout::draw
