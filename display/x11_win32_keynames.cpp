// Names of keysyms, both ways.
#include "x11_win32_impl.h"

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
};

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
  return it == keysyms_by_name().end() ? NoSymbol : it->second;
}

}  // extern "C"
