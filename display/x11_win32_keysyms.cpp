// Keysym and text of key events, as the window procedure recorded them
// under the event's serial.
#include "x11_win32_impl.h"

#include <cstring>

namespace x11_win32 {

// Lock held.
static KeySym recorded_keysym(unsigned long serial) {
  auto it = g_key_records.find(serial);
  return it == g_key_records.end() ? NoSymbol : it->second.keysym;
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XLookupString(XKeyEvent* event, char* buffer_return, int bytes_buffer, KeySym* keysym_return,
                  XComposeStatus*) {
  LayerLock lock(g_mu);
  if (keysym_return) *keysym_return = recorded_keysym(event->serial);
  auto it = g_key_records.find(event->serial);
  if (it == g_key_records.end() || !buffer_return || bytes_buffer <= 0) return 0;
  const std::string& text = it->second.text;
  const size_t n = std::min(static_cast<size_t>(bytes_buffer), text.size());
  std::memcpy(buffer_return, text.data(), n);  // no terminator, as in Xlib
  return static_cast<int>(n);
}

KeySym XLookupKeysym(XKeyEvent* key_event, int) {
  LayerLock lock(g_mu);
  return recorded_keysym(key_event->serial);
}

}  // extern "C"
