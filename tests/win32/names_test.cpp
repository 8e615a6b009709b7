// The name-based parts: colours from pixels and names, atoms, and the
// names of keysyms both ways.
#include "win32_test.h"

#include <thread>

namespace {

// The pixel stays 0 from the zero initialisation, so a test that wants to see it written puts its
// own marker there first.
XColor rgb(unsigned short r, unsigned short g, unsigned short b) {
  XColor c = {};
  c.red = r;
  c.green = g;
  c.blue = b;
  c.flags = DoRed | DoGreen | DoBlue;
  return c;
}

// Each channel gives its high byte and the low byte is dropped, not rounded: 0x1234, 0x5678,
// 0x9ABC gives 0x12, 0x56, 0x9A, packed red first as 0x12569A. In the same way 0x00FF counts as 0,
// while 0x0100 counts as 1.
TEST(Colors, AllocKeepsTheHighByteOfEachChannel) {
  const struct {
    unsigned short r, g, b;
    unsigned long pixel;
  } cases[] = {
      {0xFFFF, 0x8000, 0x0000, 0xFF8000}, {0x80FF, 0x00FF, 0x0100, 0x800001},
      {0x1234, 0x5678, 0x9ABC, 0x12569A}, {0, 0, 0, 0},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF},
  };
  for (const auto& k : cases) {
    XColor c = rgb(k.r, k.g, k.b);
    // A marker that no case expects, so a call that reports success without storing a pixel is
    // noticed.
    c.pixel = 0xDEADBEEF;
    ASSERT_EQ(XAllocColor(nullptr, 1, &c), 1);
    EXPECT_EQ(c.pixel, k.pixel);
    EXPECT_EQ(c.red, k.r) << "the request is left as it was";
    EXPECT_EQ(c.green, k.g);
    EXPECT_EQ(c.blue, k.b);
    EXPECT_EQ(c.flags, DoRed | DoGreen | DoBlue);
  }
  EXPECT_EQ(XAllocColor(nullptr, 1, nullptr), 0);
}

// A byte b becomes b * 257, which repeats it in both halves: 0x33 gives 0x3333 and 0xFF gives
// 0xFFFF. That way full intensity reaches 0xFFFF instead of stopping at 0xFF00.
TEST(Colors, QuerySpreadsEachByteOverSixteenBits) {
  XColor c = {};
  c.pixel = 0x3300FF;
  // An arbitrary pattern, different from the three Do flags together, which shows that a query
  // leaves the flags as the caller set them.
  c.flags = 0x55;
  ASSERT_EQ(XQueryColor(nullptr, 1, &c), 1);
  EXPECT_EQ(c.red, 0x3333);
  EXPECT_EQ(c.green, 0x0000);
  EXPECT_EQ(c.blue, 0xFFFF);
  EXPECT_EQ(c.flags, 0x55);
  c.pixel = 0xAB123456;  // no top byte in a pixel
  XQueryColor(nullptr, 1, &c);
  EXPECT_EQ(c.red, 0x1212);
  EXPECT_EQ(c.green, 0x3434);
  EXPECT_EQ(c.blue, 0x5656);
  EXPECT_EQ(XQueryColor(nullptr, 1, nullptr), 0);
  // Querying and allocating again gives the pixel back.
  for (unsigned long p : {0x000000ul, 0x010203ul, 0x7F8081ul, 0xFFFFFFul}) {
    // The round trip holds because the query repeats the byte and the allocation keeps the high
    // one: 0x7F becomes 0x7F7F and then 0x7F again.
    c.pixel = p;
    XQueryColor(nullptr, 1, &c);
    XAllocColor(nullptr, 1, &c);
    EXPECT_EQ(c.pixel, p);
  }
}

TEST(Colors, NamedColorsAreExactNamesOfTheTable) {
  const struct {
    const char* name;
    unsigned long pixel;
  } known[] = {
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x00FF00},
      {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
      {"gray", 0x808080},  {"grey", 0x808080},   {"orange", 0xFFA500}, {"purple", 0x800080},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.name);
    XColor screen = {}, exact = {};
    // Both flags start from the same odd pattern, so the check below notices a write to either
    // structure.
    screen.flags = exact.flags = 0x55;
    ASSERT_EQ(XAllocNamedColor(nullptr, 1, k.name, &screen, &exact), 1);
    for (const XColor& c : {screen, exact}) {
      EXPECT_EQ(c.pixel, k.pixel);
      // The expected channels follow from the pixel by the same rule as in a query: orange has
      // 0xA5 for green, and 0xA5 * 257 is 0xA5A5.
      EXPECT_EQ(c.red, ((k.pixel >> 16) & 0xFF) * 257);
      EXPECT_EQ(c.green, ((k.pixel >> 8) & 0xFF) * 257);
      EXPECT_EQ(c.blue, (k.pixel & 0xFF) * 257);
      EXPECT_EQ(c.flags, 0x55) << "flags are never written";
    }
  }
  XColor one = {};
  EXPECT_EQ(XAllocNamedColor(nullptr, 1, "orange", nullptr, &one), 1)
      << "either output may be null";
  EXPECT_EQ(one.pixel, 0xFFA500u);
  EXPECT_EQ(XAllocNamedColor(nullptr, 1, "orange", nullptr, nullptr), 1);
}

// The match is exact: another case, a space on either side, a hex or rgb: form, an empty name and
// a null name each fail with 0. A failed call still writes both outputs, so a caller who ignores
// the result reads black and not leftover values.
TEST(Colors, OtherSpellingsAreNotFoundAndZeroTheOutputs) {
  for (const char* name : {"Red", "RED", " red", "red ", "#ff0000", "#f00", "rgb:ff/00/00",
                           "grey50", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name ? name : "(null)");
    // The fields start out different from zero, so the zeros below can only come from the call.
    XColor screen = rgb(1, 2, 3), exact = rgb(4, 5, 6);
    screen.pixel = exact.pixel = 0x123456;
    EXPECT_EQ(XAllocNamedColor(nullptr, 1, name, &screen, &exact), 0);
    for (const XColor& c : {screen, exact}) {
      EXPECT_EQ(c.pixel, 0u);
      EXPECT_EQ(c.red, 0);
      EXPECT_EQ(c.green, 0);
      EXPECT_EQ(c.blue, 0);
    }
  }
}

// The table is built on first use; threads that race to it all see it.
TEST(Colors, NamedColorsFromManyThreadsAtOnce) {
  // The vector has its full size before the threads start and each thread writes just its own
  // element, so no lock is needed. The results are read only after the joins.
  std::vector<unsigned long> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] {
      XColor c = {};
      // Odd indices ask for purple and even ones for cyan, so different names are looked up at the
      // same time.
      XAllocNamedColor(nullptr, 1, i % 2 ? "purple" : "cyan", &c, nullptr);
      seen[i] = c.pixel;
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 ? 0x800080u : 0x00FFFFu);
}

using AtomTest = LayerTest;

TEST_F(AtomTest, NamesAreNumberedInOrderOfFirstInterning) {
  const Atom a = XInternAtom(dpy(), "QUORVEL_ATOM_A", False);
  EXPECT_GE(a, 100u);
  // This name must not have been interned before this line, or the look-up would find it and
  // return its number instead of 0.
  EXPECT_EQ(XInternAtom(dpy(), "QUORVEL_ATOM_B", True), 0u) << "only if it exists";
  const Atom b = XInternAtom(dpy(), "QUORVEL_ATOM_B", False);
  EXPECT_EQ(b, a + 1) << "the look-up above used no number";
  EXPECT_EQ(XInternAtom(dpy(), "QUORVEL_ATOM_A", False), a);
  EXPECT_EQ(XInternAtom(dpy(), "QUORVEL_ATOM_A", True), a);
  EXPECT_NE(XInternAtom(dpy(), "quorvel_atom_a", False), a) << "names are case-sensitive";
}

TEST_F(AtomTest, NamesComeBackAsCopiesToFree) {
  const Atom a = XInternAtom(dpy(), "QUORVEL_NAMED", False);
  char* name = XGetAtomName(dpy(), a);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "QUORVEL_NAMED");
  name[0] = 'X';  // the caller's own copy
  EXPECT_EQ(XFree(name), 1);
  char* again = XGetAtomName(dpy(), a);
  EXPECT_STREQ(again, "QUORVEL_NAMED");
  XFree(again);
  EXPECT_EQ(XGetAtomName(dpy(), 99), nullptr) << "numbering starts at 100";
  EXPECT_EQ(XGetAtomName(dpy(), 0), nullptr);
  // The interning at the top of this test already ensures that number 100 is taken, whichever name
  // holds it.
  char* first = XGetAtomName(dpy(), 100);
  EXPECT_NE(first, nullptr) << "this process has interned at least one name";
  XFree(first);
  // A name interned for the first time here takes the highest number, so the one after it belongs
  // to no name yet. A name already in use could have a successor.
  EXPECT_EQ(XGetAtomName(dpy(), XInternAtom(dpy(), "QUORVEL_LAST", False) + 1), nullptr);
}

// The empty name is interned first, since the second call asks only for existing names and would
// otherwise have nothing to find.
TEST_F(AtomTest, NullNameIsTheEmptyName) {
  const Atom empty = XInternAtom(dpy(), "", False);
  EXPECT_EQ(XInternAtom(dpy(), nullptr, True), empty);
  char* name = XGetAtomName(dpy(), empty);
  EXPECT_STREQ(name, "");
  XFree(name);
}

// A null text marks a keysym without a name. Function keys run without a gap from F1 at 0xFFBE to
// F35 at 0xFFE0, so F4 is 0xFFBE + 3 = 0xFFC1; the values just outside both ends, 0xFFBD and
// 0xFFE1, give null.
TEST(KeysymNames, KeysymToStringNamesPrintablesNamedAndFunctionKeys) {
  const struct {
    KeySym keysym;
    const char* text;
  } cases[] = {
      {0x20, " "},        {0x41, "A"},           {0x61, "a"},         {0x7E, "~"},
      {0x30, "0"},        {0xFF08, "BackSpace"}, {0xFF09, "Tab"},     {0xFF0D, "Return"},
      {0xFF1B, "Escape"}, {0xFF50, "Home"},      {0xFF51, "Left"},    {0xFF52, "Up"},
      {0xFF53, "Right"},  {0xFF54, "Down"},      {0xFF55, "Page_Up"}, {0xFF56, "Page_Down"},
      {0xFF57, "End"},    {0xFF63, "Insert"},    {0xFFFF, "Delete"},  {0xFFBE, "F1"},
      {0xFFC1, "F4"},     {0xFFC9, "F12"},       {0xFFE0, "F35"},     {0x1F, nullptr},
      {0x7F, nullptr},    {0xE9, nullptr},       {0xFFBD, nullptr},   {0xFFE1, nullptr},
      {0xFF8D, nullptr},  {0xFE20, nullptr},     {0, nullptr},        {0x1000041, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << k.keysym);
    const char* text = XKeysymToString(k.keysym);
    if (!k.text)
      EXPECT_EQ(text, nullptr);
    else
      EXPECT_STREQ(text, k.text);
  }
}

// A single byte stands for its own value even where the other direction has no name for it, as
// with 0xE9 and 0x7F. Longer strings must match a known name exactly. Function keys go one way
// only: 0xFFBE gives "F1", but "F1" gives NoSymbol.
TEST(KeysymNames, StringToKeysymTakesOneByteOrAKnownName) {
  const struct {
    const char* name;
    KeySym keysym;
  } cases[] = {
      {"a", 0x61},           {"A", 0x41},           {" ", 0x20},        {"space", 0x20},
      {"\xE9", 0xE9},        {"\x7F", 0x7F},        {"Return", 0xFF0D}, {"BackSpace", 0xFF08},
      {"Page_Down", 0xFF56}, {"Delete", 0xFFFF},    {"F1", NoSymbol},   {"return", NoSymbol},
      {"Space", NoSymbol},   {"Shift_L", NoSymbol}, {"ab", NoSymbol},   {"", NoSymbol},
      {nullptr, NoSymbol},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name ? k.name : "(null)");
    EXPECT_EQ(XStringToKeysym(k.name), k.keysym);
  }
}

// Function keys are left out on purpose, as their names do not read back.
TEST(KeysymNames, EveryNameLeadsBackToItsKeysym) {
  for (KeySym k = 0x20; k <= 0x7E; ++k) EXPECT_EQ(XStringToKeysym(XKeysymToString(k)), k);
  for (KeySym k : {XK_BackSpace, XK_Tab, XK_Return, XK_Escape, XK_Home, XK_Left, XK_Up, XK_Right,
                   XK_Down, XK_Page_Up, XK_Page_Down, XK_End, XK_Insert, XK_Delete})
    EXPECT_EQ(XStringToKeysym(XKeysymToString(k)), k) << XKeysymToString(k);
}

// Each thread has its own text: another thread's call does not touch it.
TEST(KeysymNames, KeysymTextBelongsToTheCallingThread) {
  // The pointer is kept without copying the text, because the checks below depend on which storage
  // it points to.
  const char* mine = XKeysymToString(XK_F4);
  ASSERT_NE(mine, nullptr);
  const char* theirs = nullptr;
  std::string their_text;
  std::thread other([&] {
    theirs = XKeysymToString(XK_Page_Down);
    // The text is copied while its thread still runs, as storage that belongs to a thread may be
    // gone once it ends. After the join only the address is used.
    their_text = theirs;
  });
  other.join();
  EXPECT_STREQ(mine, "F4");
  EXPECT_EQ(their_text, "Page_Down");
  // As void pointers the two are printed as addresses if the check fails; as char pointers the
  // text behind them would be read.
  EXPECT_NE(static_cast<const void*>(mine), static_cast<const void*>(theirs));
  EXPECT_STREQ(XKeysymToString(XK_Home), "Home");
  EXPECT_STREQ(mine, "Home") << "this thread's next call replaced it";
}

}  // namespace
