// Key messages: which virtual keys become KeyPress and KeyRelease events,
// their keysyms with Shift and Caps Lock applied, the text of a press, and
// dead keys composing with the next key.
#include "win32_test.h"

// The recorded text of a key event, to give one a longer text than a US
// layout types.
#include "x11_win32_impl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

class KeysTest : public HwndTest {
 protected:
  void SetUp() override {
    HwndTest::SetUp();
    open_window(20, 20);
  }

  // Posts the message for `vk` and returns the events it queued.
  std::vector<XEvent> key(UINT message, unsigned vk, bool extended = false) {
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lparam = 1 | (static_cast<LPARAM>(scan) << 16) | (extended ? 1 << 24 : 0);
    if (message == WM_KEYUP || message == WM_SYSKEYUP) lparam |= 3u << 30;
    post(message, vk, lparam);
    return drain();
  }

  // Text and keysym as XLookupString gives them.
  std::string text_of(XEvent& ev, KeySym* keysym) {
    char buffer[32];
    int n = XLookupString(&ev.xkey, buffer, sizeof buffer, keysym, nullptr);
    return std::string(buffer, static_cast<size_t>(n));
  }
};

struct KeyCase {
  unsigned vk;
  std::vector<int> down, toggled;
  bool extended;
  KeySym keysym;
};

const KeyCase kKeyCases[] = {
    {VK_BACK, {}, {}, false, XK_BackSpace},
    {VK_TAB, {}, {}, false, XK_Tab},
    {VK_TAB, {VK_SHIFT}, {}, false, XK_ISO_Left_Tab},
    {VK_RETURN, {}, {}, false, XK_Return},
    {VK_RETURN, {}, {}, true, XK_KP_Enter},
    {VK_SHIFT, {VK_SHIFT}, {}, false, XK_Shift_L},
    {VK_CONTROL, {VK_CONTROL}, {}, false, XK_Control_L},
    {VK_MENU, {VK_MENU}, {}, false, XK_Alt_L},
    {VK_CAPITAL, {}, {}, false, XK_Caps_Lock},
    {VK_ESCAPE, {}, {}, false, XK_Escape},
    {VK_SPACE, {}, {}, false, XK_space},
    {VK_PRIOR, {}, {}, false, XK_Page_Up},
    {VK_NEXT, {}, {}, false, XK_Page_Down},
    {VK_END, {}, {}, false, XK_End},
    {VK_HOME, {}, {}, false, XK_Home},
    {VK_LEFT, {}, {}, false, XK_Left},
    {VK_UP, {}, {}, false, XK_Up},
    {VK_RIGHT, {}, {}, false, XK_Right},
    {VK_DOWN, {VK_SHIFT}, {}, false, XK_Down},
    {VK_INSERT, {}, {}, false, XK_Insert},
    {VK_DELETE, {}, {}, false, XK_Delete},
    {'0', {}, {}, false, XK_0},
    {'1', {VK_SHIFT}, {}, false, XK_1},
    {'9', {}, {VK_CAPITAL}, false, XK_9},
    {'A', {}, {}, false, XK_a},
    {'A', {VK_SHIFT}, {}, false, XK_A},
    {'Z', {}, {VK_CAPITAL}, false, XK_Z},
    {'A', {VK_SHIFT}, {VK_CAPITAL}, false, XK_a},
    {'A', {VK_CONTROL}, {}, false, XK_a},
    {VK_NUMPAD0, {}, {}, false, XK_KP_0},
    {VK_NUMPAD9, {}, {}, false, XK_KP_9},
    {VK_MULTIPLY, {}, {}, false, XK_KP_Multiply},
    {VK_ADD, {}, {}, false, XK_KP_Add},
    {VK_SUBTRACT, {}, {}, false, XK_KP_Subtract},
    {VK_DECIMAL, {}, {}, false, XK_KP_Decimal},
    {VK_DIVIDE, {}, {}, false, XK_KP_Divide},
    {VK_F1, {}, {}, false, XK_F1},
    {VK_F4, {VK_MENU}, {}, false, XK_F4},
    {VK_F12, {}, {}, false, XK_F12},
    {VK_F24, {}, {}, false, XK_F24},
    {VK_OEM_1, {}, {}, false, XK_semicolon},
    {VK_OEM_1, {VK_SHIFT}, {}, false, XK_colon},
    {VK_OEM_PLUS, {}, {}, false, XK_equal},
    {VK_OEM_PLUS, {VK_SHIFT}, {}, false, XK_plus},
    {VK_OEM_COMMA, {}, {}, false, XK_comma},
    {VK_OEM_COMMA, {VK_SHIFT}, {}, false, XK_less},
    {VK_OEM_MINUS, {}, {}, false, XK_minus},
    {VK_OEM_MINUS, {VK_SHIFT}, {}, false, XK_underscore},
    {VK_OEM_PERIOD, {}, {}, false, XK_period},
    {VK_OEM_PERIOD, {VK_SHIFT}, {}, false, XK_greater},
    {VK_OEM_2, {}, {}, false, XK_slash},
    {VK_OEM_2, {VK_SHIFT}, {}, false, XK_question},
    {VK_OEM_3, {}, {}, false, XK_grave},
    {VK_OEM_3, {VK_SHIFT}, {}, false, XK_asciitilde},
    {VK_OEM_4, {}, {}, false, XK_bracketleft},
    {VK_OEM_4, {VK_SHIFT}, {}, false, XK_braceleft},
    {VK_OEM_5, {}, {}, false, XK_backslash},
    {VK_OEM_5, {VK_SHIFT}, {}, false, XK_bar},
    {VK_OEM_6, {}, {}, false, XK_bracketright},
    {VK_OEM_6, {VK_SHIFT}, {}, false, XK_braceright},
    {VK_OEM_7, {}, {}, false, XK_apostrophe},
    {VK_OEM_7, {VK_SHIFT}, {}, false, XK_quotedbl},
};

TEST_F(KeysTest, VirtualKeysBecomeKeysyms) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::Message() << "vk " << c.vk << " keysym 0x" << std::hex << c.keysym);
    KeyState keys(c.down, c.toggled);
    // Both the plain and the system variants, for presses and releases.
    const UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
    for (UINT message : messages) {
      std::vector<XEvent> events = key(message, c.vk, c.extended);
      ASSERT_EQ(events.size(), 1u);
      const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      XKeyEvent& k = events[0].xkey;
      EXPECT_EQ(k.type, press ? KeyPress : KeyRelease);
      EXPECT_EQ(k.keycode, c.vk);
      EXPECT_EQ(k.window, w_);
      EXPECT_EQ(k.root, 1u);
      EXPECT_EQ(k.same_screen, True);
      EXPECT_EQ(XLookupKeysym(&k, 0), c.keysym);
      EXPECT_EQ(XLookupKeysym(&k, 1), c.keysym) << "Shift is already applied";
      if (!press) {
        KeySym keysym = 0;
        EXPECT_EQ(text_of(events[0], &keysym), "") << "a release types nothing";
        EXPECT_EQ(keysym, c.keysym);
      }
    }
  }
}

TEST_F(KeysTest, KeysOutsideTheTableMakeNoEvent) {
  for (unsigned vk : {VK_LWIN, VK_RWIN, VK_NUMLOCK, VK_PAUSE, VK_SNAPSHOT, VK_SEPARATOR, VK_F24 + 1,
                      VK_APPS, VK_LSHIFT}) {
    SCOPED_TRACE(vk);
    EXPECT_TRUE(key(WM_KEYDOWN, vk).empty());
    EXPECT_TRUE(key(WM_KEYUP, vk).empty());
  }
}

TEST_F(KeysTest, StateCarriesTheModifiers) {
  KeyState keys({VK_CONTROL, VK_SHIFT}, {VK_CAPITAL});
  std::vector<XEvent> events = key(WM_KEYDOWN, 'B');
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xkey.state, unsigned{ShiftMask | LockMask | ControlMask});
  EXPECT_EQ(events[0].xkey.x_root, 0);
  EXPECT_EQ(events[0].xkey.y_root, 0);
}

// The text comes from the keyboard layout (Wine's here: US); the layer's
// part is that a press records it and a buffer gets no more than it holds.
TEST_F(KeysTest, PressRecordsTheTypedText) {
  struct Case {
    unsigned vk;
    std::vector<int> down;
    std::string text;
  } cases[] = {
      {'A', {}, "a"},         {'A', {VK_SHIFT}, "A"}, {'A', {VK_CONTROL}, "\x01"},
      {'1', {VK_SHIFT}, "!"}, {VK_RETURN, {}, "\r"},  {VK_LEFT, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    KeyState keys(c.down);
    std::vector<XEvent> events = key(WM_KEYDOWN, c.vk);
    ASSERT_EQ(events.size(), 1u);
    KeySym keysym = 0;
    EXPECT_EQ(text_of(events[0], &keysym), c.text);
  }
  KeyState shift({VK_SHIFT});
  std::vector<XEvent> events = key(WM_KEYDOWN, 'Q');
  ASSERT_EQ(events.size(), 1u);
  char one[4] = {'-', '-', '-', '-'};
  EXPECT_EQ(XLookupString(&events[0].xkey, one, 1, nullptr, nullptr), 1);
  EXPECT_EQ(std::string(one, 4), "Q---") << "one byte, no terminator";
  EXPECT_EQ(XLookupString(&events[0].xkey, nullptr, 8, nullptr, nullptr), 0);
}

// A US layout types one byte per key; the text of a key press may be
// longer (any layout's character as UTF-8), and a buffer still gets no
// more than it holds.
TEST_F(KeysTest, LongerTextIsCutToTheBuffer) {
  std::vector<XEvent> events = key(WM_KEYDOWN, 'E');
  ASSERT_EQ(events.size(), 1u);
  x11_win32::layer().keys.find(events[0].xkey.serial)->text = "\xE2\x82\xAC";  // the euro sign
  for (int size : {1, 2, 3, 8}) {
    SCOPED_TRACE(size);
    char buffer[8] = {};
    KeySym keysym = 0;
    const int n = XLookupString(&events[0].xkey, buffer, size, &keysym, nullptr);
    EXPECT_EQ(n, std::min(size, 3));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), std::string("\xE2\x82\xAC", n));
    EXPECT_EQ(keysym, XK_e);
  }
  char untouched = '-';
  EXPECT_EQ(XLookupString(&events[0].xkey, &untouched, 0, nullptr, nullptr), 0);
  EXPECT_EQ(untouched, '-');
}

// Translated keys never reach DefWindowProc: Alt+F4 stays two key events.
TEST_F(KeysTest, SystemKeysStayWithTheApplication) {
  KeyState alt({VK_MENU});
  std::vector<XEvent> events;
  for (auto [message, vk] : {std::pair<UINT, unsigned>{WM_SYSKEYDOWN, VK_MENU},
                             {WM_SYSKEYDOWN, VK_F4},
                             {WM_SYSKEYUP, VK_F4},
                             {WM_SYSKEYUP, VK_MENU}}) {
    std::vector<XEvent> more = key(message, vk);
    events.insert(events.end(), more.begin(), more.end());
  }
  ASSERT_EQ(events.size(), 4u);
  const int types[] = {KeyPress, KeyPress, KeyRelease, KeyRelease};
  const KeySym keysyms[] = {XK_Alt_L, XK_F4, XK_F4, XK_Alt_L};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].type, types[i]);
    EXPECT_EQ(XLookupKeysym(&events[i].xkey, 0), keysyms[i]);
  }
  EXPECT_TRUE(IsWindow(hwnd_));
}

}  // namespace

namespace {

// A flood of keys leaves the record table at its size: the newest events
// keep their records, and the oldest have fallen out of it.
TEST_F(KeysTest, AFloodOfKeysKeepsTheTableBounded) {
  const UINT scan = MapVirtualKeyW('K', MAPVK_VK_TO_VSC);
  std::vector<XEvent> events;
  for (int batch = 0; batch < 20; ++batch) {
    // In batches: a thread's message queue holds a limited number.
    for (int i = 0; i < 250; ++i) {
      post(WM_KEYDOWN, 'K', 1 | (static_cast<LPARAM>(scan) << 16));
      post(WM_KEYUP, 'K', 1 | (static_cast<LPARAM>(scan) << 16) | (3u << 30));
    }
    for (XEvent& ev : drain()) events.push_back(ev);
  }
  ASSERT_EQ(events.size(), 10000u);
  KeySym keysym = 0;
  EXPECT_EQ(text_of(events[9998], &keysym), "k");
  EXPECT_EQ(keysym, XK_k);
  EXPECT_EQ(text_of(events[9999], &keysym), "");
  EXPECT_EQ(keysym, XK_k);
  EXPECT_EQ(XLookupKeysym(&events[0].xkey, 0), NoSymbol) << "long fallen out";
  EXPECT_EQ(XLookupKeysym(&events[10000 - x11_win32::KeyRecords::kSize].xkey, 0), XK_k);
  EXPECT_EQ(XLookupKeysym(&events[10000 - x11_win32::KeyRecords::kSize - 1].xkey, 0), NoSymbol);
}

}  // namespace

namespace {

// The pure step from what the layout typed to the key record: a dead key
// names its accent's dead keysym, a character beyond ASCII names the key,
// and ASCII keeps the US table's keysym.
TEST(KeyRecord, TheLayoutsResultNamesTheKey) {
  struct Case {
    KeySym table;
    int typed;
    std::wstring units;
    std::string text;
    KeySym keysym;
  } cases[] = {
      {XK_apostrophe, -1, L"\u00B4", "", XK_dead_acute},  // German
      {XK_apostrophe, -1, L"'", "", XK_dead_acute},       // US international
      {XK_grave, -1, L"`", "", XK_dead_grave},
      {XK_6, -1, L"^", "", XK_dead_circumflex},
      {XK_grave, -1, L"~", "", XK_dead_tilde},
      {XK_apostrophe, -1, L"\"", "", XK_dead_diaeresis},
      {XK_bracketleft, -1, L"\u00A8", "", XK_dead_diaeresis},  // French
      {XK_2, -1, L"\u02C7", "", XK_dead_caron},                // Czech
      {XK_equal, -1, L"\u00B8", "", XK_dead_cedilla},
      {XK_5, -1, L"\u00B0", "", XK_dead_abovering},
      {XK_1, -1, L"\u2603", "", XK_1},                  // an accent X has no dead keysym for
      {XK_e, 1, L"\u00E9", "\xC3\xA9", 0xE9},           // composed
      {NoSymbol, 1, L"\u00E9", "\xC3\xA9", 0xE9},       // composed, no key of its own
      {XK_2, 1, L"\u00E9", "\xC3\xA9", 0xE9},           // French: the 2 key types it
      {XK_e, 1, L"\u20AC", "\xE2\x82\xAC", 0x10020AC},  // AltGr+E
      {XK_a, 2, L"\U0001F600", "\xF0\x9F\x98\x80", 0x101F600},  // two units, one character
      {XK_a, 1, L"a", "a", XK_a},
      {XK_1, 1, L"!", "!", XK_1},          // the layout's shifted digit is in the text
      {NoSymbol, 1, L",", ",", NoSymbol},  // a key outside the table stays without events
      {XK_a, 1, L"\x01", "\x01", XK_a},    // Control+A
      {XK_Return, 1, L"\r", "\r", XK_Return},
      {XK_a, 1, L"\u0085", "\xC2\x85", XK_a},       // a control character beyond ASCII
      {XK_e, 2, L"\u00B4e", "\xC2\xB4\x65", XK_e},  // a dead key that did not compose
      {XK_Left, 0, L"", "", XK_Left},
      {NoSymbol, 0, L"", "", NoSymbol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    const x11_win32::KeyRecord r = x11_win32::key_record(c.table, c.typed, c.units.c_str());
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.keysym, c.keysym);
  }
}

// Names as Xlib gives and reads them (taken from the system's Xlib).
TEST(KeyRecord, NewKeysymsHaveXsNames) {
  const std::pair<KeySym, const char*> names[] = {
      {XK_dead_acute, "dead_acute"}, {XK_dead_grave, "dead_grave"}, {XK_dead_ogonek, "dead_ogonek"},
      {0x10020AC, "U20AC"},          {0x101F600, "U0001F600"},
  };
  for (const auto& [keysym, name] : names) {
    SCOPED_TRACE(name);
    ASSERT_NE(XKeysymToString(keysym), nullptr);
    EXPECT_STREQ(XKeysymToString(keysym), name);
    EXPECT_EQ(XStringToKeysym(name), keysym);
  }
  const std::pair<const char*, KeySym> read[] = {
      {"U1F600", 0x101F600},  {"U020ac", 0x10020AC}, {"U00E9", 0xE9},        {"U20", XK_space},
      {"U10FFFF", 0x110FFFF}, {"U110000", NoSymbol}, {"U1234567", NoSymbol}, {"U7F", NoSymbol},
      {"U20AG", NoSymbol},    {"u20AC", NoSymbol},   {"U+20AC", NoSymbol},
  };
  for (const auto& [name, keysym] : read) EXPECT_EQ(XStringToKeysym(name), keysym) << name;
  EXPECT_EQ(XKeysymToString(x11_win32::kUnicodeKeysym + 'A'), nullptr)
      << "ASCII has its own keysyms";
}

// What an input method composes comes as character messages without a
// key press (Wine's X input method sends WM_IME_CHAR, which becomes
// WM_CHAR): each character is one KeyPress of key code 0.
TEST_F(KeysTest, ComposedCharactersArriveAsKeyPressesOfNoKey) {
  struct Case {
    std::vector<std::pair<UINT, wchar_t>> messages;
    std::string text;
    KeySym keysym;
  } cases[] = {
      {{{WM_IME_CHAR, L'\u00E9'}}, "\xC3\xA9", 0xE9},
      {{{WM_CHAR, L'\u20AC'}}, "\xE2\x82\xAC", 0x10020AC},
      {{{WM_CHAR, L'x'}}, "x", XK_x},
      {{{WM_CHAR, 0xD83D}, {WM_CHAR, 0xDE00}}, "\xF0\x9F\x98\x80", 0x101F600},
      {{{WM_CHAR, L'\r'}}, "", NoSymbol},
      {{{WM_CHAR, 0xDE00}}, "", NoSymbol},  // half a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (auto [message, unit] : c.messages) post(message, unit, 1);
    std::vector<XEvent> events = drain();
    if (c.keysym == NoSymbol) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, KeyPress);
    EXPECT_EQ(events[0].xkey.keycode, 0u);
    EXPECT_EQ(events[0].xkey.window, w_);
    KeySym keysym = 0;
    EXPECT_EQ(text_of(events[0], &keysym), c.text);
    EXPECT_EQ(keysym, c.keysym);
  }
}

// Real dead keys: the X server gets a keymap with dead keys (the US
// international layout), and X's own test extension types dead keys and
// letters into a shown window. Wine's X input method composes them; each
// pair must reach the application as one key press with the composed
// keysym and text, and the accents themselves type nothing.
class DeadKeysTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    title_ = "quorvel dead keys " + std::to_string(GetCurrentProcessId());
    // Wine numbers processes per prefix, and tests of other prefixes may
    // run beside this one: the folder is whichever name is still free.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
      const std::string folder =
          "/tmp/quorvel-dead-keys-" + std::to_string((now.QuadPart + attempt) % 1000000007);
      if (CreateDirectoryW(windows_name(folder).c_str(), nullptr)) folder_ = folder;
    }
    ASSERT_FALSE(folder_.empty());
  }

  // Lets a script that is still running end, so it puts the keymap back
  // before the folder goes.
  void TearDown() override {
    if (!folder_.empty()) {
      signal("seen");
      std::vector<XEvent> ignored;
      collect_until(ignored, [this] { return exists("done"); });
      for (const char* name : {"saved.xkb", "seen", "done"}) DeleteFileW(path(name).c_str());
      RemoveDirectoryW(windows_name(folder_).c_str());
    }
    LayerTest::TearDown();
  }

  // A Unix path as Wine names it: the Unix root is Z:.
  static std::wstring windows_name(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
    return std::wstring(path.begin(), path.end());
  }
  std::wstring path(const std::string& name) const { return windows_name(folder_ + "/" + name); }
  bool exists(const std::string& name) const {
    return GetFileAttributesW(path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void signal(const std::string& name) const {
    CloseHandle(CreateFileW(path(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  // Starts the Unix shell with `script`; Wine runs a Unix program as it is,
  // without a handle to wait on, so the script and the test meet through
  // files in the shared folder.
  void run_shell(const std::string& script) {
    std::string line = "Z:\\bin\\sh -c \"" + script + "\"";
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }

  // Pumps and collects events until `done` says so, for at most 30 s.
  template <typename Done>
  bool collect_until(std::vector<XEvent>& events, Done done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
      for (XEvent& ev : drain()) events.push_back(ev);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
  }

  std::string title_, folder_;
};

TEST_F(DeadKeysTest, ADeadKeyAndALetterTypeOneComposedKey) {
  Window w = window(120, 60);
  XStoreName(dpy(), w, title_.c_str());
  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  drain();

  // The script puts the server's keymap back however it ends, and says
  // when it has. It types only once the window has the focus, and waits
  // for the test to have seen the keys before the keymap changes again:
  // Wine reads the keymap when it handles the change, after the keys
  // before it.
  run_shell(
      "PATH=/usr/bin:/bin; d=" + folder_ + "; " +
      "trap '[ -s $d/saved.xkb ] && xkbcomp -w0 $d/saved.xkb $DISPLAY; touch $d/done' EXIT; " +
      "xkbcomp -w0 $DISPLAY $d/saved.xkb || exit 1; " +
      "setxkbmap -layout us -variant intl -print | xkbcomp -w0 - $DISPLAY; " +
      "for i in $(seq 100); do w=$(xdotool search --name '^" + title_ +
      "$' | head -n1); [ ${#w} -gt 0 ] && break; sleep 0.1; done; " +
      "timeout 20 xdotool windowfocus --sync $w && " +
      "xdotool key dead_acute e dead_circumflex a dead_diaeresis u; " +
      "for i in $(seq 300); do [ -e $d/seen ] && break; sleep 0.1; done");

  std::vector<XEvent> events;
  auto typed = [&events] {
    std::vector<std::pair<std::string, KeySym>> presses;
    for (XEvent& ev : events) {
      if (ev.type != KeyPress) continue;
      char buffer[16];
      KeySym keysym = NoSymbol;
      const int n = XLookupString(&ev.xkey, buffer, sizeof buffer, &keysym, nullptr);
      if (n > 0) presses.emplace_back(std::string(buffer, static_cast<size_t>(n)), keysym);
    }
    return presses;
  };
  // Until the last key's release, which ends what the script types.
  auto last_released = [&events] {
    return std::any_of(events.begin(), events.end(), [](XEvent& ev) {
      return ev.type == KeyRelease && XLookupKeysym(&ev.xkey, 0) == XK_u;
    });
  };
  EXPECT_TRUE(collect_until(events, last_released))
      << "no keys typed: are xdotool, setxkbmap and xkbcomp installed?";
  const std::vector<std::pair<std::string, KeySym>> expected = {
      {"\xC3\xA9", 0xE9}, {"\xC3\xA2", 0xE2}, {"\xC3\xBC", 0xFC}};  // é â ü
  EXPECT_EQ(typed(), expected);
  for (XEvent& ev : events) {
    if (ev.type == KeyPress && XLookupKeysym(&ev.xkey, 0) == 0xE9) {
      EXPECT_EQ(ev.xkey.keycode, 0u) << "composed, as X's input methods deliver it";
    }
  }

  // The layout itself has dead keys now: on the key left of 1 it reports
  // a dead grave accent, as Windows does (ToUnicodeEx gives -1). The press
  // types nothing and is named by X's dead keysym, and so is its release.
  const LPARAM lparam = 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_OEM_3, MAPVK_VK_TO_VSC) << 16);
  ASSERT_TRUE(PostMessageW(hwnd_of(w), WM_KEYDOWN, VK_OEM_3, lparam));
  ASSERT_TRUE(PostMessageW(hwnd_of(w), WM_KEYUP, VK_OEM_3, lparam | (3u << 30)));
  std::vector<XEvent> grave = drain();
  ASSERT_EQ(grave.size(), 2u);
  for (XEvent& ev : grave) {
    char buffer[8];
    KeySym keysym = NoSymbol;
    EXPECT_EQ(XLookupString(&ev.xkey, buffer, sizeof buffer, &keysym, nullptr), 0);
    EXPECT_EQ(keysym, unsigned{XK_dead_grave});
    EXPECT_EQ(ev.xkey.keycode, unsigned{VK_OEM_3});
  }
  EXPECT_EQ(grave[0].type, KeyPress);

  signal("seen");
  // The later tests want the US keymap back, in Wine too: its apostrophe
  // key types an apostrophe again, not an accent.
  auto restored = [this] {
    BYTE keys[256] = {};
    wchar_t units[4] = {};
    return exists("done") &&
           ToUnicodeEx(VK_OEM_7, MapVirtualKeyW(VK_OEM_7, MAPVK_VK_TO_VSC), keys, units, 4, 0,
                       GetKeyboardLayout(0)) == 1 &&
           units[0] == L'\'';
  };
  EXPECT_TRUE(collect_until(events, restored)) << "the keymap was not put back";
}

}  // namespace
