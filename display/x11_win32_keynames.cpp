// Names of keysyms, both ways.
#include "x11_win32_impl.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace x11_win32 {

namespace {

struct KeyName {
  KeySym keysym;
  const char* name;
};

// The named keys the layer produces; printable ASCII names itself and the
// function keys are counted.
const KeyName kKeyNames[] = {
    {XK_BackSpace, "BackSpace"},
    {XK_Tab, "Tab"},
    {XK_Return, "Return"},
    {XK_Escape, "Escape"},
    {XK_Home, "Home"},
    {XK_Left, "Left"},
    {XK_Up, "Up"},
    {XK_Right, "Right"},
    {XK_Down, "Down"},
    {XK_Page_Up, "Page_Up"},
    {XK_Page_Down, "Page_Down"},
    {XK_End, "End"},
    {XK_Insert, "Insert"},
    {XK_Delete, "Delete"},
    {XK_dead_grave, "dead_grave"},
    {XK_dead_acute, "dead_acute"},
    {XK_dead_circumflex, "dead_circumflex"},
    {XK_dead_tilde, "dead_tilde"},
    {XK_dead_macron, "dead_macron"},
    {XK_dead_breve, "dead_breve"},
    {XK_dead_abovedot, "dead_abovedot"},
    {XK_dead_diaeresis, "dead_diaeresis"},
    {XK_dead_abovering, "dead_abovering"},
    {XK_dead_doubleacute, "dead_doubleacute"},
    {XK_dead_caron, "dead_caron"},
    {XK_dead_cedilla, "dead_cedilla"},
    {XK_dead_ogonek, "dead_ogonek"},
};

const KeySym kLastUnicodeKeysym = kUnicodeKeysym + 0x10FFFF;

const KeySym kLastFunctionKey = XK_F1 + 34;  // F35

// Built once, on first use; C++ makes that safe for concurrent callers.
const std::map<std::string, KeySym>& keysyms_by_name() {
  static const std::map<std::string, KeySym> names = [] {
    std::map<std::string, KeySym> m = {{"space", XK_space}};
    for (const KeyName& k : kKeyNames) m[k.name] = k.keysym;
    return m;
  }();
  return names;
}

}  // namespace

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

char* XKeysymToString(KeySym keysym) {
  // The text stays valid until this thread asks again.
  thread_local std::string text;
  if (keysym >= 0x20 && keysym <= 0x7E) {
    text.assign(1, static_cast<char>(keysym));
  } else if (keysym >= XK_F1 && keysym <= kLastFunctionKey) {
    text = "F" + std::to_string(keysym - XK_F1 + 1);
  } else if (keysym > kUnicodeKeysym + 0xFF && keysym <= kLastUnicodeKeysym) {
    const unsigned long c = keysym - kUnicodeKeysym;
    char name[12];
    std::snprintf(name, sizeof name, c < 0x10000 ? "U%04lX" : "U%08lX", c);
    text = name;
  } else {
    const KeyName* end = std::end(kKeyNames);
    const KeyName* k = std::find_if(std::begin(kKeyNames), end,
                                    [keysym](const KeyName& n) { return n.keysym == keysym; });
    if (k == end) return nullptr;
    text = k->name;
  }
  return &text[0];
}

KeySym XStringToKeysym(const char* string) {
  if (!string || !*string) return NoSymbol;
  // One byte names itself, Latin-1 included.
  if (!string[1]) return static_cast<unsigned char>(string[0]);
  auto it = keysyms_by_name().find(string);
  if (it != keysyms_by_name().end()) return it->second;
  // X's names of characters: U and the code point in hex, read as Xlib
  // reads them (Latin-1 gives its own keysym, control characters none).
  if (string[0] != 'U') return NoSymbol;
  static const char kHex[] = "0123456789ABCDEF";
  unsigned long c = 0;
  for (const char* p = string + 1; *p; ++p) {
    const char* digit = std::strchr(kHex, std::toupper(static_cast<unsigned char>(*p)));
    if (!digit) return NoSymbol;
    c = c * 16 + static_cast<unsigned long>(digit - kHex);
    if (c > 0x10FFFF) return NoSymbol;
  }
  if (c < 0x20 || (c > 0x7E && c < 0xA0)) return NoSymbol;
  return c < 0x100 ? c : kUnicodeKeysym + c;
}

}  // extern "C"
