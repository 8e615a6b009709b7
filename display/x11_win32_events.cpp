// The event queue: window messages are pumped on the calling thread and
// come out of the queue as X events.
#include "x11_win32_impl.h"

namespace x11_win32 {


void enqueue(XEvent& event) {
  event.xany.serial = ++layer().serial;  // used up even when the event is dropped
  event.xany.send_event = False;
  event.xany.display = layer().display.get();
  if (!layer().display) return;
  layer().display->events.push_back(event);
  SetEvent(layer().queue_ready);
}

XEvent close_request(Window w, Atom protocol, long time) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(layer().display.get(), "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(protocol);
  ev.xclient.data.l[1] = time;
  return ev;
}

void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Whoever posted it wants the program to end: the same request as
      // the close button, for no window in particular.
      XEvent ev = close_request(0, XInternAtom(layer().display.get(), "WM_DELETE_WINDOW", False), 0);
      enqueue(ev);
      continue;
    }
    // Not translated: the window procedure types a key's text itself, and a
    // second translation would use up a dead key before it composes.
    DispatchMessageW(&msg);
  }
}

// The Xlib mask that selects an event type; 0 for types no mask selects.
static long mask_of(int type) {
  switch (type) {
    case KeyPress: return KeyPressMask;
    case KeyRelease: return KeyReleaseMask;
    case ButtonPress: return ButtonPressMask;
    case ButtonRelease: return ButtonReleaseMask;
    case MotionNotify: return PointerMotionMask;
    case Expose: return ExposureMask;
    case ConfigureNotify: return StructureNotifyMask;
    default: return 0;
  }
}

// Removes the oldest queued event that `wanted` accepts into `event_return`.
template <typename Wanted>
static Bool take_first(XEvent* event_return, Wanted wanted) {
  LayerLock lock(layer().mu);
  pump_messages();
  if (!layer().display) return False;
  auto& events = layer().display->events;
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (!wanted(it->type)) continue;
    *event_return = *it;
    events.erase(it);
    return True;
  }
  return False;
}

// Waits for the queue's oldest event and copies it to `event_return`,
// taking it off the queue when `remove`. Peeking and taking happen under
// one hold of the lock, so no other thread takes the event in between.
static void wait_event(XEvent* event_return, bool remove) {
  for (;;) {
    {
      LayerLock lock(layer().mu);
      pump_messages();
      if (layer().display && !layer().display->events.empty()) {
        *event_return = layer().display->events.front();
        if (remove) layer().display->events.pop_front();
        return;
      }
    }
    // Without the lock, so other threads can use the layer while this one
    // is idle; woken by this thread's messages, or by an event another
    // thread queued (an XClearArea's Expose).
    MsgWaitForMultipleObjectsEx(1, &layer().queue_ready, INFINITE, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XPending(Display*) {
  LayerLock lock(layer().mu);
  pump_messages();
  return layer().display ? static_cast<int>(layer().display->events.size()) : 0;
}

int XNextEvent(Display*, XEvent* event_return) {
  wait_event(event_return, true);
  return 0;
}

int XPeekEvent(Display*, XEvent* event_return) {
  wait_event(event_return, false);
  return 0;
}

Bool XCheckTypedEvent(Display*, int event_type, XEvent* event_return) {
  return take_first(event_return, [event_type](int type) { return type == event_type; });
}

Bool XCheckMaskEvent(Display*, long event_mask, XEvent* event_return) {
  return take_first(event_return,
                    [event_mask](int type) { return (mask_of(type) & event_mask) != 0; });
}

}  // extern "C"

bool pv_x11_wait_event(Display*, int timeout_ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(std::max(timeout_ms, 0));
  for (;;) {
    {
      LayerLock lock(layer().mu);
      pump_messages();
      if (layer().display && !layer().display->events.empty()) return true;
    }
    const auto left = static_cast<long>(end - GetTickCount());
    if (left <= 0) return false;
    MsgWaitForMultipleObjectsEx(1, &layer().queue_ready, static_cast<DWORD>(left), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}
