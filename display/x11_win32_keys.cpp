// Which Win32 virtual keys become key events, and with which keysym: the
// US table by virtual key, or what the keyboard layout typed.
#include "x11_win32_impl.h"

namespace x11_win32 {

namespace {

// When a row's second keysym applies instead of its first.
enum class Variant {
  kShift,     // Shift is down
  kLetter,    // exactly one of Shift and Caps Lock holds
  kExtended,  // the extended-key bit: Enter on the keypad
};

// Consecutive virtual keys first_vk..last_vk with consecutive keysyms,
// counted from `keysym` (or from `other` when the variant holds).
struct KeyRow {
  unsigned first_vk, last_vk;
  KeySym keysym, other;
  Variant variant;
};

const KeyRow kKeys[] = {
    {VK_BACK, VK_BACK, XK_BackSpace, XK_BackSpace, Variant::kShift},
    {VK_TAB, VK_TAB, XK_Tab, XK_ISO_Left_Tab, Variant::kShift},
    {VK_RETURN, VK_RETURN, XK_Return, XK_KP_Enter, Variant::kExtended},
    {VK_SHIFT, VK_SHIFT, XK_Shift_L, XK_Shift_L, Variant::kShift},
    {VK_CONTROL, VK_CONTROL, XK_Control_L, XK_Control_L, Variant::kShift},
    {VK_MENU, VK_MENU, XK_Alt_L, XK_Alt_L, Variant::kShift},
    {VK_CAPITAL, VK_CAPITAL, XK_Caps_Lock, XK_Caps_Lock, Variant::kShift},
    {VK_ESCAPE, VK_ESCAPE, XK_Escape, XK_Escape, Variant::kShift},
    {VK_SPACE, VK_SPACE, XK_space, XK_space, Variant::kShift},
    {VK_PRIOR, VK_PRIOR, XK_Page_Up, XK_Page_Up, Variant::kShift},
    {VK_NEXT, VK_NEXT, XK_Page_Down, XK_Page_Down, Variant::kShift},
    {VK_END, VK_END, XK_End, XK_End, Variant::kShift},
    {VK_HOME, VK_HOME, XK_Home, XK_Home, Variant::kShift},
    {VK_LEFT, VK_DOWN, XK_Left, XK_Left, Variant::kShift},  // left, up, right, down
    {VK_INSERT, VK_INSERT, XK_Insert, XK_Insert, Variant::kShift},
    {VK_DELETE, VK_DELETE, XK_Delete, XK_Delete, Variant::kShift},
    {'0', '9', XK_0, XK_0, Variant::kShift},  // the layout's shifted digit is in the text
    {'A', 'Z', XK_a, XK_A, Variant::kLetter},
    {VK_NUMPAD0, VK_NUMPAD9, XK_KP_0, XK_KP_0, Variant::kShift},
    {VK_MULTIPLY, VK_ADD, XK_KP_Multiply, XK_KP_Multiply, Variant::kShift},
    {VK_SUBTRACT, VK_DIVIDE, XK_KP_Subtract, XK_KP_Subtract, Variant::kShift},  // - . /
    {VK_F1, VK_F24, XK_F1, XK_F1, Variant::kShift},
    // The punctuation keys of a US layout.
    {VK_OEM_1, VK_OEM_1, XK_semicolon, XK_colon, Variant::kShift},
    {VK_OEM_PLUS, VK_OEM_PLUS, XK_equal, XK_plus, Variant::kShift},
    {VK_OEM_COMMA, VK_OEM_COMMA, XK_comma, XK_less, Variant::kShift},
    {VK_OEM_MINUS, VK_OEM_MINUS, XK_minus, XK_underscore, Variant::kShift},
    {VK_OEM_PERIOD, VK_OEM_PERIOD, XK_period, XK_greater, Variant::kShift},
    {VK_OEM_2, VK_OEM_2, XK_slash, XK_question, Variant::kShift},
    {VK_OEM_3, VK_OEM_3, XK_grave, XK_asciitilde, Variant::kShift},
    {VK_OEM_4, VK_OEM_4, XK_bracketleft, XK_braceleft, Variant::kShift},
    {VK_OEM_5, VK_OEM_5, XK_backslash, XK_bar, Variant::kShift},
    {VK_OEM_6, VK_OEM_6, XK_bracketright, XK_braceright, Variant::kShift},
    {VK_OEM_7, VK_OEM_7, XK_apostrophe, XK_quotedbl, Variant::kShift},
};

// The spacing accents a layout reports for its dead keys, with X's dead
// keysym for each; the ASCII stand-ins are those of the international US
// layouts.
struct DeadKey {
  wchar_t accent;
  KeySym keysym;
};

const DeadKey kDeadKeys[] = {
    {L'`', XK_dead_grave},
    {L'\u00B4', XK_dead_acute},
    {L'\'', XK_dead_acute},
    {L'^', XK_dead_circumflex},
    {L'~', XK_dead_tilde},
    {L'\u00AF', XK_dead_macron},
    {L'\u02D8', XK_dead_breve},
    {L'\u02D9', XK_dead_abovedot},
    {L'\u00A8', XK_dead_diaeresis},
    {L'"', XK_dead_diaeresis},
    {L'\u02DA', XK_dead_abovering},
    {L'\u00B0', XK_dead_abovering},
    {L'\u02DD', XK_dead_doubleacute},
    {L'\u02C7', XK_dead_caron},
    {L'\u00B8', XK_dead_cedilla},
    {L'\u02DB', XK_dead_ogonek},
};

// The code point of text that is exactly one character, else 0.
char32_t sole_character(const wchar_t* units, int n) {
  if (n == 1 && !IS_HIGH_SURROGATE(units[0]) && !IS_LOW_SURROGATE(units[0])) return units[0];
  if (n == 2 && IS_SURROGATE_PAIR(units[0], units[1]))
    return 0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (char32_t{units[1]} - 0xDC00);
  return 0;
}

bool printable(char32_t c) { return c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F); }

}  // namespace

KeyRecord text_record(const wchar_t* units, int n) {
  const char32_t c = sole_character(units, n);
  // Latin-1 keysyms are the characters' own codes; the rest are X's
  // Unicode keysyms.
  const KeySym keysym = !printable(c) ? NoSymbol : c <= 0xFF ? c : kUnicodeKeysym + c;
  return {narrow(units, n), keysym};
}

KeyRecord key_record(KeySym table_keysym, int typed, const wchar_t* units) {
  if (typed < 0) {
    const DeadKey* end = std::end(kDeadKeys);
    const DeadKey* dead = std::find_if(std::begin(kDeadKeys), end,
                                       [units](const DeadKey& d) { return d.accent == units[0]; });
    return {"", dead == end ? table_keysym : dead->keysym};
  }
  // The table knows a US layout, which types ASCII: a character beyond it
  // (a composed letter, another layout's key) names the key itself. ASCII
  // keeps the table's keysym, so a key reports the same keysym down and
  // up, and keys outside the table stay without events.
  KeyRecord record = text_record(units, typed);
  if (record.keysym < 0x80) record.keysym = table_keysym;
  return record;
}

KeySym keysym_for_key(unsigned vk, bool shift, bool caps_lock, bool extended) {
  for (const KeyRow& row : kKeys) {
    if (vk < row.first_vk || vk > row.last_vk) continue;
    bool other = false;
    switch (row.variant) {
      case Variant::kShift: other = shift; break;
      case Variant::kLetter: other = shift != caps_lock; break;
      case Variant::kExtended: other = extended; break;
    }
    return (other ? row.other : row.keysym) + (vk - row.first_vk);
  }
  return NoSymbol;
}

}  // namespace x11_win32
