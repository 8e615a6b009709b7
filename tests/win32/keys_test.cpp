// Key messages: which virtual keys become KeyPress and KeyRelease events,
// their keysyms with Shift and Caps Lock applied, and the text of a press.
#include "win32_test.h"

// The recorded text of a key event, to give one a longer text than a US
// layout types.
#include "x11_win32_impl.h"

#include <algorithm>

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
