// Keysym and text of key events, as the window procedure recorded them
// under the event's serial.
#include "x11_win32_impl.h"

#include <cstring>

namespace x11_win32 {

KeyRecord* KeyRecords::find(unsigned long serial) {
  Slot& slot = slots_[serial % kSize];
  return serial != 0 && slot.serial == serial ? &slot.record : nullptr;
}

void KeyRecords::put(unsigned long serial, KeyRecord record) {
  Slot& slot = slots_[serial % kSize];
  slot.serial = serial;
  slot.record = std::move(record);
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XLookupString(XKeyEvent* event, char* buffer_return, int bytes_buffer, KeySym* keysym_return,
                  XComposeStatus*) {
  LayerLock lock(layer().mu);
  const KeyRecord* record = layer().keys.find(event->serial);
  if (keysym_return) *keysym_return = record ? record->keysym : NoSymbol;
  if (!record || !buffer_return || bytes_buffer <= 0) return 0;
  const std::string& text = record->text;
  const size_t n = std::min(static_cast<size_t>(bytes_buffer), text.size());
  std::memcpy(buffer_return, text.data(), n);  // no terminator, as in Xlib
  return static_cast<int>(n);
}

KeySym XLookupKeysym(XKeyEvent* key_event, int) {
  LayerLock lock(layer().mu);
  const KeyRecord* record = layer().keys.find(key_event->serial);
  return record ? record->keysym : NoSymbol;
}

}  // extern "C"
