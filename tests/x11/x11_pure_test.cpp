// The X11 shell's pure pieces: shape mask, Exec quoting, settings lines, deadlines.
#include "platform/x11/x11_pure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wingabout::x11 {
namespace {

// Pixels of the given alphas (colour bytes arbitrary), one row.
std::vector<std::uint8_t> Row(std::initializer_list<int> alphas) {
  std::vector<std::uint8_t> px;
  for (int a : alphas) px.insert(px.end(), {7, 7, 7, static_cast<std::uint8_t>(a)});
  return px;
}

TEST(ShapeMask, BitsFollowAlphaLeastSignificantBitFirst) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> pixels;
    int width, height;
    std::vector<std::uint8_t> mask;
  };
  const Case cases[] = {
      {"all clear", Row({0, 0, 0}), 3, 1, {0x00}},
      {"faint alpha counts", Row({1, 0, 255}), 3, 1, {0x05}},
      {"ninth pixel starts a new byte", Row({0, 0, 0, 0, 0, 0, 0, 0, 9}), 9, 1, {0x00, 0x01}},
      {"rows are padded to whole bytes", Row({255, 0, 0, 255}), 2, 2, {0x01, 0x02}},
      {"colour without alpha is clear", {255, 255, 255, 0}, 1, 1, {0x00}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> mask{0xff, 0xff, 0xff};  // stale contents must go
    BuildShapeMask(c.pixels, c.width, c.height, mask);
    EXPECT_EQ(mask, c.mask) << c.what;
  }
}

TEST(ShapeMask, FullFrameSizeAndCount) {
  std::vector<std::uint8_t> px(60 * 60 * 4, 0);
  for (int i = 0; i < 60; ++i) px[static_cast<std::size_t>((i * 60 + i) * 4 + 3)] = 128;  // the diagonal
  std::vector<std::uint8_t> mask;
  BuildShapeMask(px, 60, 60, mask);
  ASSERT_EQ(mask.size(), 8u * 60u);
  int bits = 0;
  for (std::uint8_t b : mask) bits += __builtin_popcount(b);
  EXPECT_EQ(bits, 60);
  EXPECT_EQ(mask[59 * 8 + 7], 1u << 3);  // pixel 59 of row 59: byte 7, bit 3
}

TEST(Outline, RunsBecomeRectanglesAndEqualRowsOneBand) {
  // Each picture is rows of '#' (shows) and '.' (clear).
  struct Case {
    const char* what;
    std::vector<const char*> picture;
    std::vector<OutlineRect> rects;
  };
  const Case cases[] = {
      {"nothing shows", {"...", "..."}, {}},
      {"one pixel", {"...", ".#."}, {{1, 1, 1, 1}}},
      {"two runs in a row", {"##.#"}, {{0, 0, 2, 1}, {3, 0, 1, 1}}},
      {"equal rows merge", {".##.", ".##.", ".##."}, {{1, 0, 2, 3}}},
      {"a clear row splits bands", {"#.", "..", "#."}, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
      {"a changed run starts a band", {"##", "##", "#.", "#."}, {{0, 0, 2, 2}, {0, 2, 1, 2}}},
      {"two-run bands merge whole", {"#.#", "#.#", ".#."}, {{0, 0, 1, 2}, {2, 0, 1, 2}, {1, 2, 1, 1}}},
      {"runs across byte edges", {".#########"}, {{1, 0, 9, 1}}},
      {"a run to the right edge", {"...#####"}, {{3, 0, 5, 1}}},
  };
  for (const Case& c : cases) {
    const int height = static_cast<int>(c.picture.size());
    const int width = static_cast<int>(std::string_view(c.picture[0]).size());
    std::vector<std::uint8_t> px;
    for (const char* line : c.picture)
      for (const char* p = line; *p; ++p) px.insert(px.end(), {9, 9, 9, static_cast<std::uint8_t>(*p == '#' ? 200 : 0)});
    std::vector<std::uint8_t> mask;
    BuildShapeMask(px, width, height, mask);
    std::vector<OutlineRect> rects{{7, 7, 7, 7}};  // stale contents must go
    OutlineRectangles(mask, width, height, rects);
    EXPECT_EQ(rects, c.rects) << c.what;
  }
}

TEST(Outline, CoversExactlyTheShowingPixels) {
  // A busy 60 x 60 outline: every pixel lies in exactly as many rectangles as it shows.
  std::vector<std::uint8_t> px(60 * 60 * 4, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x * x + 3 * y) % 7 < 3 || (y / 10) % 2 == 0) px[static_cast<std::size_t>((y * 60 + x) * 4 + 3)] = 1;
  std::vector<std::uint8_t> mask;
  BuildShapeMask(px, 60, 60, mask);
  std::vector<OutlineRect> rects;
  OutlineRectangles(mask, 60, 60, rects);
  std::vector<int> cover(60 * 60, 0);
  for (const OutlineRect& r : rects)
    for (int y = r.Y; y < r.Y + r.Height; ++y)
      for (int x = r.X; x < r.X + r.Width; ++x) ++cover[static_cast<std::size_t>(y * 60 + x)];
  for (int i = 0; i < 60 * 60; ++i) ASSERT_EQ(cover[static_cast<std::size_t>(i)], px[static_cast<std::size_t>(i * 4 + 3)] ? 1 : 0) << i;
  // YX-banded: sorted by top, then left; rectangles of one band share top and height.
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const OutlineRect &a = rects[i - 1], &b = rects[i];
    if (a.Y == b.Y) {
      EXPECT_EQ(a.Height, b.Height);
      EXPECT_LT(a.X + a.Width, b.X);
    } else {
      EXPECT_GE(b.Y, a.Y + a.Height);
    }
  }
}

// A 60 x 60 frame with some structure, as the walk's frames have.
std::vector<std::uint8_t> SampleFrame() {
  std::vector<std::uint8_t> px(60 * 60 * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 7));
  return px;
}

TEST(FrameKey, EveryChangeOfPixelsOrSizeGivesANewKey) {
  const std::vector<std::uint8_t> base = SampleFrame();
  const std::uint64_t key = FrameKey(base, 60, 60);
  EXPECT_EQ(FrameKey(SampleFrame(), 60, 60), key) << "the same pixels must find the same copy";
  struct Case {
    const char* what;
    std::vector<std::size_t> bytes;  // each flipped by `bits`
    std::uint8_t bits;
  };
  const Case cases[] = {
      {"first byte, low bit", {0}, 0x01},
      {"first pixel's alpha", {3}, 0x80},
      {"a byte in the middle", {7203}, 0x10},
      {"the last byte", {60 * 60 * 4 - 1}, 0x01},
      {"the same bit of both pixels in a word", {16, 20}, 0x01},
      {"a pixel's colour and its neighbour's alpha", {8, 15}, 0x40},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> px = base;
    for (std::size_t b : c.bytes) px[b] ^= c.bits;
    EXPECT_NE(FrameKey(px, 60, 60), key) << c.what;
  }
  EXPECT_NE(FrameKey(base, 30, 120), key) << "the same bytes in another shape";
  EXPECT_NE(FrameKey(std::span(base).first(base.size() - 4), 60, 60), key) << "a pixel short";
  std::vector<std::uint8_t> odd = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<std::uint8_t> padded = odd;
  padded.push_back(0);
  EXPECT_NE(FrameKey(odd, 3, 3), FrameKey(padded, 3, 3)) << "a zero byte more";
}

TEST(FrameKey, AWalksFramesAllDiffer) {
  // Frames that differ by one pixel in every place: no two of them may meet.
  const std::vector<std::uint8_t> base = SampleFrame();
  std::vector<std::uint64_t> keys;
  for (std::size_t p = 0; p < 60 * 60; p += 7) {
    std::vector<std::uint8_t> px = base;
    px[p * 4 + 3] ^= 0xff;
    keys.push_back(FrameKey(px, 60, 60));
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(FrameCache, EvictsTheLeastRecentlyUsedButNeverTheShownOne) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> lastUse;
    int keep;
    int evict;
  };
  const Case cases[] = {
      {"oldest first", {5, 2, 9}, -1, 1},
      {"the shown one is the oldest", {5, 2, 9}, 1, 0},
      {"ties take the first", {4, 4, 4}, -1, 0},
      {"only the shown one", {3}, 0, -1},
      {"empty", {}, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryToEvict(c.lastUse, c.keep), c.evict) << c.what;
}

// _NET_WM_ICON wants 0xAARRGGBB per pixel, straight alpha, after each size;
// a short image would read past its pixels, so it is left out.
TEST(NetWmIcon, PacksSizesThenArgbAndSkipsShortImages) {
  const std::uint8_t twoByOne[] = {0x11, 0x22, 0x33, 0x80, 0xff, 0x00, 0x01, 0x00};
  const std::uint8_t short1x2[] = {1, 2, 3, 4};
  const IconImage images[] = {{2, 1, twoByOne}, {1, 2, short1x2}, {0, 0, {}}, {1, 1, short1x2}};
  const std::vector<long> want = {2, 1, 0x80112233L, 0x00ff0001L, 1, 1, 0x04010203L};
  EXPECT_EQ(NetWmIconItems(images), want);
}

TEST(DesktopExec, QuotesThenEscapesAsStringValue) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/usr/bin/wingabout", R"("/usr/bin/wingabout")"},
      {"/opt/my apps/wingabout", R"("/opt/my apps/wingabout")"},
      {R"(/opt/say "hi"/w)", R"("/opt/say \\"hi\\"/w")"},
      {"/opt/$HOME/w", R"("/opt/\\$HOME/w")"},
      {"/opt/`x`/w", R"("/opt/\\`x\\`/w")"},
      {R"(/opt/back\slash/w)", R"("/opt/back\\\\slash/w")"},
      {"/opt/100%/w", R"("/opt/100%%/w")"},
      {"/opt/m\xC3\xBC" "cke/w", "\"/opt/m\xC3\xBC" "cke/w\""},
      {"/opt/a\nb", R"("/opt/a\nb")"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecValue(c.path), c.exec) << c.path;
}

TEST(DesktopExec, EntryHasTheKeysAutostartNeeds) {
  const std::string text = DesktopEntryText("/a b/wingabout");
  for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Name=Wingabout\n",
                           "Exec=\"/a b/wingabout\"\n", "X-GNOME-Autostart-enabled=true\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.rfind("[Desktop Entry]", 0), 0u);
}

TEST(DesktopExec, NewEntryCarriesTryExecSoAMissingProgramIsSkipped) {
  const std::string text = DesktopEntryText("/a b/wingabout");
  EXPECT_NE(text.find("\nTryExec=/a b/wingabout\n"), std::string::npos) << text;
  struct Case {
    const char* path;
    const char* value;
  };
  const Case cases[] = {{"/usr/bin/wingabout", "/usr/bin/wingabout"},
                        {R"(/opt/back\slash/w)", R"(/opt/back\\slash/w)"},
                        {"/opt/a\nb\tc", R"(/opt/a\nb\tc)"},
                        {"/opt/100%/$w\"", "/opt/100%/$w\""},  // no Exec quoting: TryExec is a plain path
                        {" lead", R"(\slead)"}};
  for (const Case& c : cases) EXPECT_EQ(DesktopTryExecValue(c.path), c.value) << c.path;
}

// Desktop entries are UTF-8 and their strings hold no control characters
// beyond the three with an escape.
TEST(DesktopExec, OnlyPathsAnEntryCanHoldAreTaken) {
  struct Case {
    const char* what;
    std::string path;
    bool takes;
  };
  const Case cases[] = {
      {"ASCII", "/usr/bin/wingabout", true},
      {"two-byte UTF-8", "/opt/m\xC3\xBC" "cke/w", true},
      {"four-byte UTF-8", "/opt/\xF0\x9F\xAA\xB0/w", true},
      {"newline, tab and CR escape", "/opt/a\nb\tc\rd", true},
      {"Latin-1 byte", "/opt/m\xFC" "cke/w", false},
      {"truncated sequence", "/opt/\xE2\x82", false},
      {"overlong slash", "/opt/\xC0\xAF/w", false},
      {"overlong three-byte", "/opt/\xE0\x80\xAF", false},
      {"surrogate", "/opt/\xED\xA0\x80", false},
      {"past U+10FFFF", "/opt/\xF4\x90\x80\x80", false},
      {"control character", "/opt/a\x01" "b", false},
      {"DEL", "/opt/a\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopEntryTakes(c.path), c.takes) << c.what;
}

// What GNOME's and Xfce's start-up settings leave in an entry they switched off.
TEST(DesktopEntrySwitch, ReadsTheMainGroupOnly) {
  struct Case {
    const char* what;
    const char* text;
    bool off;
  };
  const Case cases[] = {
      {"ours as written", "[Desktop Entry]\nExec=w\nX-GNOME-Autostart-enabled=true\n", false},
      {"Hidden=true", "[Desktop Entry]\nExec=w\nHidden=true\n", true},
      {"GNOME's switch off", "[Desktop Entry]\nExec=w\nX-GNOME-Autostart-enabled=false\n", true},
      {"blanks around '='", "[Desktop Entry]\n  Hidden =  true \r\n", true},
      {"GLib's 1 and 0", "[Desktop Entry]\nHidden=1\n", true},
      {"Hidden=false", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", false},
      {"in another group", "[Desktop Entry]\nExec=w\n[Desktop Action x]\nHidden=true\n", false},
      {"before any group", "Hidden=true\n[Desktop Entry]\nExec=w\n", false},
      {"a localized key", "[Desktop Entry]\nHidden[de]=true\n", false},
      {"a comment", "[Desktop Entry]\n# Hidden=true\n", false},
      {"key case matters", "[Desktop Entry]\nhidden=true\n", false},
      {"not a boolean", "[Desktop Entry]\nX-GNOME-Autostart-enabled=no\n", false},
      {"the group again", "[Desktop Entry]\nExec=w\n[Other]\n[Desktop Entry]\nHidden=true\n", true},
      {"the last of a key counts", "[Desktop Entry]\nHidden=true\nHidden=false\n", false},
      {"the last of a key counts, off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n"
                                        "X-GNOME-Autostart-enabled=false\n", true},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopEntrySwitchedOff(c.text), c.off) << c.what;
}

TEST(DesktopEntrySwitch, PutRightSwitchesOnAndKeepsEveryOtherLine) {
  const std::string exec = "Exec=\"/usr/bin/wingabout\"";
  const std::string tryExec = "TryExec=/usr/bin/wingabout";
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"GNOME switched it off",
       "[Desktop Entry]\nType=Application\nName=Wingabout\nName[de]=Fliege\n" + exec + "\n" + tryExec +
           "\nX-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-Delay=10\n",
       "[Desktop Entry]\nType=Application\nName=Wingabout\nName[de]=Fliege\n" + exec + "\n" + tryExec +
           "\nX-GNOME-Autostart-enabled=true\nX-GNOME-Autostart-Delay=10\n"},
      {"Xfce hid it",
       "# made by hand\n[Desktop Entry]\nHidden = true\n" + exec + "\n" + tryExec + "\n\n[Desktop Action a]\nHidden=true\n",
       "# made by hand\n[Desktop Entry]\n" + exec + "\n" + tryExec + "\n\n[Desktop Action a]\nHidden=true\n"},
      {"the program moved, no TryExec yet",
       "[Desktop Entry]\nExec=\"/old/wingabout\"\nTerminal=false\n",
       "[Desktop Entry]\n" + exec + "\n" + tryExec + "\nTerminal=false\n"},
      {"no Exec at all", "[Desktop Entry]\nName=W\n\n[Other]\nExec=x\n",
       "[Desktop Entry]\nName=W\n" + exec + "\n" + tryExec + "\n\n[Other]\nExec=x\n"},
      {"a second Exec goes", "[Desktop Entry]\n" + exec + "\n" + tryExec + "\nExec=other\n",
       "[Desktop Entry]\n" + exec + "\n" + tryExec + "\n"},
      {"an Exec with the user's arguments stays", "[Desktop Entry]\n" + exec + " add\nTryExec=/old\n",
       "[Desktop Entry]\n" + exec + " add\n" + tryExec + "\n"},
      {"already right: byte for byte, no final newline",
       "[Desktop Entry]\r\n" + exec + "\n" + tryExec + "\nHidden=false",
       "[Desktop Entry]\r\n" + exec + "\n" + tryExec + "\nHidden=false"},
      {"the group given twice: both put right, one Exec",
       "[Desktop Entry]\nExec=x\n[Other]\nHidden=true\n[Desktop Entry]\nHidden=true\nExec=y\n",
       "[Desktop Entry]\n" + exec + "\n" + tryExec + "\n[Other]\nHidden=true\n[Desktop Entry]\n"},
      {"no main group: a new entry", "[Something]\nExec=x\n", DesktopEntryText("/usr/bin/wingabout")},
  };
  for (const Case& c : cases) {
    const std::string got = DesktopEntryPutRight(c.text, "/usr/bin/wingabout");
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_FALSE(DesktopEntrySwitchedOff(got)) << c.what;
    EXPECT_EQ(DesktopEntryPutRight(got, "/usr/bin/wingabout"), got) << c.what << ": once right, it stays";
  }
}

TEST(TempFileNames, CarryTheHostAndReadBackBothNamings) {
  EXPECT_EQ(TempFilePrefix("wingabout.conf", "box", 4242), ".wingabout.conf.box.4242.");
  EXPECT_EQ(TempFilePrefix("w", "a b/c", 7), ".w.a_b_c.7.");
  EXPECT_EQ(TempFilePrefix("w", "", 7), ".w.localhost.7.");
  struct Case {
    const char* name;
    std::optional<TempFileWriter> owner;
  };
  const Case cases[] = {{".wingabout.conf.box.4242.Ab12Cd", TempFileWriter{"box", 4242}},
                        {".wingabout.conf.node1.lab.example.4242.Ab12Cd", TempFileWriter{"node1.lab.example", 4242}},
                        {".wingabout.conf.10.0.0.5.1.xxxxxx", TempFileWriter{"10.0.0.5", 1}},
                        {".wingabout.conf.a_b.9.xxxxxx", TempFileWriter{"a_b", 9}},
                        // earlier versions' names, without a host
                        {".wingabout.conf.4242.Ab12Cd", TempFileWriter{"", 4242}},
                        {"wingabout.conf", std::nullopt},
                        {".wingabout.conf.box.4242.Ab12C", std::nullopt},    // five random characters
                        {".wingabout.conf.box.4242.Ab12Cde", std::nullopt},  // seven
                        {".wingabout.conf..4242.Ab12Cd", std::nullopt},      // an empty host
                        {".wingabout.conf.box..Ab12Cd", std::nullopt},       // no pid
                        {".wingabout.conf..Ab12Cd", std::nullopt},
                        {".wingabout.conf.box.0.Ab12Cd", std::nullopt},
                        {".wingabout.conf.box.42a.Ab12Cd", std::nullopt},
                        {".wingabout.conf.box.1234567890.Ab12Cd", std::nullopt},  // no such pid
                        {".wingabout.conf.b x.42.Ab12Cd", std::nullopt},         // not as we spell hosts
                        {".wingabout.desktop.box.4242.Ab12Cd", std::nullopt},    // another file's
                        {".wingabout.conf4242.Ab12Cd", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(TempFileOwner(c.name, "wingabout.conf"), c.owner) << c.name;
}

TEST(ConfigHomeFrom, OnlyAbsoluteFoldersCount) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* passwd;
    const char* want;
  };
  const Case cases[] = {
      {"/cfg", "/home/a", "/home/p", "/cfg"},
      {"relative/cfg", "/home/a", "/home/p", "/home/a/.config"},
      {nullptr, "/home/a/", nullptr, "/home/a/.config"},
      {"", "", "/home/p", "/home/p/.config"},
      {nullptr, "relative", "/home/p", "/home/p/.config"},
      {nullptr, nullptr, "/home/p", "/home/p/.config"},
      {nullptr, "/", nullptr, "/.config"},
      {nullptr, "relative", "also/relative", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfigHomeFrom(c.xdg, c.home, c.passwd), c.want)
        << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-") << " " << (c.passwd ? c.passwd : "-");
}

TEST(SettingsLines, FindIgnoresCaseAndBlanks) {
  const std::vector<std::string> lines = {"# a comment=1", "", "  onTOP = 1 ", "StartUp=0", "Startup=1", "junk"};
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {{"OnTop", "1"}, {"ONTOP", "1"}, {"startup", "0"}, {"# a comment", std::nullopt},
                        {"junk", std::nullopt}, {"Missing", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(FindSetting(lines, c.name), c.value) << c.name;
}

TEST(SettingsLines, SetReplacesEverySpellingOnceAndKeepsTheRest) {
  std::vector<std::string> lines = {"# keep me", "StartUp=0", "OnTop=1", "STARTUP=7"};
  SetSetting(lines, "Startup", "1");
  EXPECT_EQ(lines, (std::vector<std::string>{"# keep me", "Startup=1", "OnTop=1"}));
  SetSetting(lines, "Extra", "0");
  EXPECT_EQ(lines.back(), "Extra=0");
  EXPECT_EQ(JoinLines(lines), "# keep me\nStartup=1\nOnTop=1\nExtra=0\n");
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
  EXPECT_EQ(SplitLines("a\r\nb"), (std::vector<std::string>{"a\r", "b"}));
}

TEST(SettingsLines, ParseBool) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  const Case cases[] = {{"1", true},       {"0", false},         {"000", false},       {"42", true},
                        {"-1", true},      {"+0", false},        {" 1 ", true},        {"", std::nullopt},
                        {"yes", std::nullopt}, {"1x", std::nullopt}, {"-", std::nullopt}, {"0x1", std::nullopt},
                        {"1.0", std::nullopt},
                        // 32 bits, as a DWORD: beyond them the value is of the wrong type
                        {"4294967295", true}, {"4294967296", std::nullopt}, {"-2147483648", true},
                        {"-2147483649", std::nullopt}, {"00000000000000000001", true},
                        {"18446744073709551616", std::nullopt}, {"99999999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseSettingBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(TimerDeadlines, KeepsRhythmAndResyncsWhenAWholeIntervalLate) {
  constexpr std::int64_t ms = 1'000'000;
  struct Case {
    std::int64_t previous, now, next;
  };
  const Case cases[] = {
      {100 * ms, 100 * ms, 110 * ms},            // on time
      {100 * ms, 103 * ms, 110 * ms},            // handled late: the rhythm holds
      {100 * ms, 109 * ms + 999'999, 110 * ms},  // just inside the interval
      {100 * ms, 110 * ms, 120 * ms},            // a whole interval late: resync
      {100 * ms, 500 * ms, 510 * ms},            // long stall: no burst of catch-up ticks
  };
  for (const Case& c : cases) EXPECT_EQ(NextDeadline(c.previous, 10 * ms, c.now), c.next) << c.now;
}

TEST(TimerDeadlines, PollTimeoutRoundsUp) {
  constexpr std::int64_t ms = 1'000'000;
  EXPECT_EQ(PollTimeoutMs(std::nullopt, 5), -1);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 10 * ms), 0);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 11 * ms), 0);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 0), 10);
  EXPECT_EQ(PollTimeoutMs(10 * ms + 1, 0), 11);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 9 * ms + 1), 1);
}

}  // namespace
}  // namespace wingabout::x11
