// The text of the Linux program's files: the autostart entry, the settings
// file's lines, a save's temporary names and where the settings live.
#include "platform/posix/settings_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wingabout::posix {
namespace {

// Checks functions that turn text into text, with no file read or written. One group quotes a
// program path for a desktop entry, reads whether an entry is switched off and repairs it; another
// takes a settings file apart with SplitLines and LayoutOf, edits its lines and joins them again
// in their own layout. The rest read KDE's double-click time, recognise temporary files by name
// and choose the config folder. What a repair produces must read as switched on and pass through a
// second repair unchanged, and a split text joined with its own layout must give back the same
// bytes.
TEST(DesktopExec, QuotesThenEscapesAsStringValue) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // Two layers apply in order. Exec quoting puts a backslash before a quote, backtick, dollar or
  // backslash, then string escaping doubles every backslash: one backslash in the path becomes
  // two, then four. A newline is touched by the second layer only and ends up as a single
  // backslash and n. A percent sign is doubled because Exec reads a single one as the start of a
  // field code.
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
  // The path holds a blank, so the Exec line is right only with its quotes.
  for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Name=Wingabout\n",
                           "Exec=\"/a b/wingabout\"\n", "X-GNOME-Autostart-enabled=true\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with". The header has to come first because keys before any group are not read.
  EXPECT_EQ(text.rfind("[Desktop Entry]", 0), 0u);
}

TEST(DesktopExec, NewEntryCarriesTryExecSoAMissingProgramIsSkipped) {
  const std::string text = DesktopEntryText("/a b/wingabout");
  // The newline in front ties the match to the start of a line.
  EXPECT_NE(text.find("\nTryExec=/a b/wingabout\n"), std::string::npos) << text;
  struct Case {
    const char* path;
    const char* value;
  };
  // Only the string escaping applies here, so a backslash is doubled once, not twice, and percent,
  // dollar and quote stay as they are. A leading blank is written as \s, since blanks after the
  // equals sign would otherwise be dropped on reading.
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
  // The bad sequences each break a different UTF-8 rule: C0 AF and E0 80 AF both spell "/" in more
  // bytes than it needs, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past
  // the end. Literals such as "\xBC" "cke" are split because a hex escape would otherwise swallow
  // the following c as another digit.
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
  // Either key alone can switch an entry off, and within one key the last line decides:
  // Hidden=true followed by Hidden=false is on. Text that is no boolean, such as "no", does not
  // count as off, and neither does an empty entry. A key with a locale suffix is a different key.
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

TEST(KdeGlobals, DoubleClickIntervalOfTheKdeGroup) {
  struct Case {
    const char* what;
    const char* text;
    // No value means the text gives no usable time, which lets a caller go on to the next file
    // instead of taking a bad number.
    std::optional<int> ms;
  };
  // A [$i] suffix on the group or the key is KDE's lock mark and is read through, unlike the
  // locale suffix in a desktop entry. Numbers out of range are refused, not clamped: 20 and 90000
  // both give nothing, while 250 to 700 pass.
  const Case cases[] = {
      {"as Plasma writes it", "[General]\nColorScheme=Breeze\n\n[KDE]\nDoubleClickInterval=250\n", 250},
      {"blanks and CRLF", "[KDE]\n DoubleClickInterval = 600 \r\n", 600},
      {"the last of a key counts", "[KDE]\nDoubleClickInterval=300\nDoubleClickInterval=700\n", 700},
      {"an administrator's lock on the group", "[KDE][$i]\nDoubleClickInterval=350\n", 350},
      {"an administrator's lock on the key", "[KDE]\nDoubleClickInterval[$i]=450\n", 450},
      {"the group again", "[KDE]\nDoubleClickInterval=300\n[Icons]\n[KDE]\nDoubleClickInterval=500\n", 500},
      {"in another group", "[General]\nDoubleClickInterval=250\n", std::nullopt},
      {"before any group", "DoubleClickInterval=250\n[KDE]\n", std::nullopt},
      {"too short to be meant", "[KDE]\nDoubleClickInterval=20\n", std::nullopt},
      {"too long", "[KDE]\nDoubleClickInterval=90000\n", std::nullopt},
      {"not a number", "[KDE]\nDoubleClickInterval=fast\n", std::nullopt},
      {"signed", "[KDE]\nDoubleClickInterval=-400\n", std::nullopt},
      {"empty", "[KDE]\nDoubleClickInterval=\n", std::nullopt},
      {"no file", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KdeDoubleClickMs(c.text), c.ms) << c.what;
}

TEST(DesktopEntrySwitch, PutRightSwitchesOnAndKeepsEveryOtherLine) {
  // Both lines are kept without a line end, so that each case can add its own or leave it off.
  const std::string exec = "Exec=\"/usr/bin/wingabout\"";
  const std::string tryExec = "TryExec=/usr/bin/wingabout";
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  // The two switches are undone differently: GNOME's key is set to true where it stands, while a
  // Hidden=true line is removed. A missing Exec goes at the end of the main group, before the
  // blank line that parts it from the next, and TryExec follows Exec. An Exec that already names
  // the program keeps its arguments. When the group appears twice, the first keeps the one Exec
  // and the second loses its Hidden and Exec, leaving a bare header.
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
    // A repair that kept changing its own output would make every save rewrite the entry, even
    // when nothing was wrong with it.
    EXPECT_EQ(DesktopEntryPutRight(got, "/usr/bin/wingabout"), got) << c.what << ": once right, it stays";
  }
}

TEST(TempFileNames, CarryTheHostAndReadBackBothNamings) {
  EXPECT_EQ(TempFilePrefix("wingabout.conf", "box", 4242), ".wingabout.conf.box.4242.");
  // Blanks and slashes in a host name become underscores; a slash left in would turn the temporary
  // name into a path through another folder.
  EXPECT_EQ(TempFilePrefix("w", "a b/c", 7), ".w.a_b_c.7.");
  EXPECT_EQ(TempFilePrefix("w", "", 7), ".w.localhost.7.");
  struct Case {
    const char* name;
    // No value means the name is not a temporary of this file at all; an empty host means it is
    // one, but does not say which machine wrote it.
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
    // Null stands for a variable or entry that is not set; the table expects it to be passed over
    // just as an empty or relative one is.
    const char* xdg;
    const char* home;
    const char* passwd;
    const char* want;
  };
  // The first absolute folder wins, in the order xdg, home, passwd. The xdg folder is used as it
  // is, the other two get /.config added without doubling a slash, so "/home/a/" gives
  // "/home/a/.config" and "/" gives "/.config". An empty result says there is no folder to use.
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
  // With a name given twice the first line counts, so "startup" finds 0 and not the later 1;
  // desktop entries go the other way and take the last. The comment line holds an equals sign but
  // is still no setting.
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
  // The first line matching in any case is replaced where it stands and takes the caller's
  // spelling; later matches are removed, so STARTUP=7 goes.
  SetSetting(lines, "Startup", "1");
  EXPECT_EQ(lines, (std::vector<std::string>{"# keep me", "Startup=1", "OnTop=1"}));
  // A name not yet present is added at the end.
  SetSetting(lines, "Extra", "0");
  EXPECT_EQ(lines.back(), "Extra=0");
  EXPECT_EQ(JoinLines(lines), "# keep me\nStartup=1\nOnTop=1\nExtra=0\n");
  // The final line end closes the last line and must not come back as an extra empty one.
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

// Every line end a file may use, and a byte-order mark before it all: the
// lines come out the same, and a rewrite gives back the file's own bytes.
TEST(SettingsLines, LineEndsAndAByteOrderMarkAreTheFilesOwn) {
  const std::vector<std::string> lines{"OnTop=0", "# note", "Startup=1"};
  const struct {
    const char* what;
    std::string text;
    bool bom;
    std::string_view ending;
  } cases[] = {
      {"LF", "OnTop=0\n# note\nStartup=1\n", false, "\n"},
      {"CRLF", "OnTop=0\r\n# note\r\nStartup=1\r\n", false, "\r\n"},
      {"CR alone", "OnTop=0\r# note\rStartup=1\r", false, "\r"},
      {"BOM and LF", "\xEF\xBB\xBFOnTop=0\n# note\nStartup=1\n", true, "\n"},
      {"BOM and CRLF", "\xEF\xBB\xBFOnTop=0\r\n# note\r\nStartup=1\r\n", true, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mark must not stay glued to the first line, or the lookup of OnTop below would fail for
    // the files that have one.
    EXPECT_EQ(SplitLines(c.text), lines);
    const TextLayout layout = LayoutOf(c.text);
    EXPECT_EQ(layout.Bom, c.bom);
    EXPECT_EQ(layout.Ending, c.ending);
    EXPECT_EQ(JoinLines(lines, layout), c.text);
    EXPECT_EQ(FindSetting(SplitLines(c.text), "OnTop"), "0");
  }
  // Text without any line end falls back to LF, which gives a later join something to write.
  EXPECT_EQ(LayoutOf("no line end").Ending, "\n");
  // An empty line in the middle is kept, and a last line without a line end still counts.
  EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// An entry saved with a byte-order mark and CRLF is still the user's: read
// as theirs (switched off), put right in place in its own layout.
TEST(DesktopEntry, AByteOrderMarkAndCrlfAreKept) {
  const std::string bom = "\xEF\xBB\xBF";
  // A mark left in front of the header would hide the main group, and the entry would wrongly read
  // as switched on.
  EXPECT_TRUE(DesktopEntrySwitchedOff(bom + "[Desktop Entry]\r\nHidden=true\r\n"));
  const std::string entry = bom + "[Desktop Entry]\r\nName=Mine\r\nHidden=true\r\n";
  const std::string right = DesktopEntryPutRight(entry, "/usr/bin/wingabout");
  // Name=Mine surviving shows that the entry was repaired and not replaced by a new one, which
  // would say Name=Wingabout. The two added lines take the file's CRLF.
  EXPECT_EQ(right, bom + "[Desktop Entry]\r\nName=Mine\r\nExec=" + DesktopExecValue("/usr/bin/wingabout") +
                       "\r\nTryExec=/usr/bin/wingabout\r\n");
}

TEST(SettingsLines, ParseBool) {
  struct Case {
    const char* text;
    // No value means the text is not a number in range, which is kept apart from a valid 0, read
    // as false.
    std::optional<bool> value;
  };
  // The whole text must be one decimal number, with a sign and outer blanks allowed, from
  // -2147483648 to 4294967295. 4294967296 is 2^32 and would become 0 if cut to 32 bits, as would
  // 2^64 in a 64-bit sum, so overflow has to be refused and not read as false. Size is judged by
  // value, not by length: twenty digits that come to 1 are fine.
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

}  // namespace
}  // namespace wingabout::posix
