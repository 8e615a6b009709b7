// Compiled in the native and in the Windows build, never called: every call,
// record member and constant the application and toolkit use must compile the
// same against the system's Xlib and against the Windows declarations. The
// values are checked too, so a wrong number fails one build or the other.
#include <cstdlib>

#include "pv_x11.h"

#ifdef _WIN32
// On 64-bit Linux, Xlib's identifiers are unsigned long and 8 bytes wide, but on Windows long has
// 4. These checks run only in the Windows build and fix the sizes its declarations must have.
static_assert(sizeof(unsigned long) == 4, "long is 32 bits on 64-bit Windows");
static_assert(sizeof(XID) == 4 && sizeof(Window) == 4 && sizeof(Drawable) == 4 &&
                  sizeof(Pixmap) == 4 && sizeof(Font) == 4 && sizeof(Atom) == 4 &&
                  sizeof(Colormap) == 4 && sizeof(KeySym) == 4 && sizeof(Time) == 4,
              "identifiers are 32-bit numbers");
// With a 4-byte long that makes 96 bytes.
static_assert(sizeof(XEvent) == 24 * sizeof(long), "an event is padded to 24 longs");
#endif

static_assert(KeyPress == 2 && KeyRelease == 3 && ButtonPress == 4 && ButtonRelease == 5 &&
                  MotionNotify == 6 && Expose == 12 && ConfigureNotify == 22 &&
                  ClientMessage == 33,
              "event types");
// The six masks are 0x1, 0x4, 0x8, 0x40, 0x8000 and 0x20000, which add up to 0x2804D. They are the
// same six that XSelectInput gets below. KeyReleaseMask is not among them and is checked on its
// own.
static_assert((KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
               ExposureMask | StructureNotifyMask) == 0x2804D &&
                  KeyReleaseMask == 0x2,
              "event masks");
static_assert(ShiftMask == 0x1 && LockMask == 0x2 && ControlMask == 0x4 && Mod1Mask == 0x8 &&
                  Button1Mask == 0x100 && Button2Mask == 0x200 && Button3Mask == 0x400,
              "state bits");
// These bits tell XChangeGC which members of XGCValues to read. With a wrong bit it would take a
// member that was not set and ignore one that was.
static_assert(GCFunction == 0x1 && GCForeground == 0x4 && GCBackground == 0x8 &&
                  GCLineWidth == 0x10 && GCLineStyle == 0x20 && GCCapStyle == 0x40 &&
                  GCJoinStyle == 0x80 && GCFont == 0x4000 && GCClipXOrigin == 0x20000 &&
                  GCClipYOrigin == 0x40000 && GCClipMask == 0x80000 && GCArcMode == 0x400000,
              "GC value bits");
static_assert(LineSolid == 0 && LineOnOffDash == 1 && CapButt == 1 && CapRound == 2 &&
                  JoinMiter == 0 && JoinRound == 1 && ArcChord == 0 && ArcPieSlice == 1 &&
                  GXcopy == 3 && GXxor == 6,
              "line, arc and raster styles");
static_assert(ZPixmap == 2 && LSBFirst == 0 && IsViewable == 2 && TrueColor == 4 &&
                  (DoRed | DoGreen | DoBlue) == 7 && None == 0,
              "image, window and colour values");
static_assert(XK_Return == 0xFF0D && XK_KP_Enter == 0xFF8D && XK_space == 0x20 &&
                  XK_Tab == 0xFF09 && XK_BackSpace == 0xFF08 && XK_Delete == 0xFFFF &&
                  XK_Home == 0xFF50 && XK_Left == 0xFF51 && XK_Up == 0xFF52 &&
                  XK_Right == 0xFF53 && XK_Down == 0xFF54 && XK_Page_Up == 0xFF55 &&
                  XK_Page_Down == 0xFF56 && XK_End == 0xFF57,
              "keysyms the widgets handle");

// Returns a sum of everything read so that nothing counts as unused.
long subset_use(Display* display) {
  // XInitThreads has to come before any other Xlib call for XLockDisplay further down to have an
  // effect.
  long used = XInitThreads();
  Display* opened = XOpenDisplay(nullptr);
  used += opened == display;

  int screen = PVXDefaultScreen(display);
  Window root = PVXRootWindow(display, screen);
  unsigned long black = PVXBlackPixel(display, screen);
  unsigned long white = PVXWhitePixel(display, screen);
  int depth = PVXDefaultDepth(display, screen);
  Visual* visual = PVXDefaultVisual(display, screen);
  GC gc = PVXDefaultGC(display, screen);
  Colormap colormap = PVXDefaultColormap(display, screen);
  used += PVXDisplayWidth(display, screen) + PVXDisplayHeight(display, screen);
  // Xlib calls this member `class` in C and `c_class` in C++, where the first is a keyword.
  used += visual->c_class == TrueColor;
  used += visual->red_mask + visual->green_mask + visual->blue_mask;

  XColor color;
  // Colour channels have 16 bits. Multiplying by 257 maps 255 to exactly 65535, while shifting by
  // 8 maps 128 to 32768.
  color.red = 255 * 257;
  color.green = 128 << 8;
  color.blue = 0;
  color.flags = DoRed | DoGreen | DoBlue;
  // XAllocColor returns zero when it can't allocate the colour, and then color.pixel must not be
  // used, so white takes its place.
  unsigned long background = XAllocColor(display, colormap, &color) ? color.pixel : white;

  Window w = XCreateSimpleWindow(display, root, 20, 20, 760, 560, 1, black, background);
  XStoreName(display, w, "quorvel");
  XSizeHints hints{};
  // The flags name the fields that count; the others stay zero from the initialiser.
  hints.flags = PPosition | PSize;
  XSetWMNormalHints(display, w, &hints);
  // XClassHint holds pointers to non-const char, so the names are arrays and not string literals.
  char name[] = "quorvel", class_name[] = "Quorvel";
  XClassHint class_hint{name, class_name};
  XSetClassHint(display, w, &class_hint);
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  // For format 32, Xlib reads the data as an array of long, whatever the size of long is. An Atom
  // has that size in both builds, so its address can be passed directly.
  XChangeProperty(display, w, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&state), 1);
  XSelectInput(display, w,
               KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   ExposureMask | StructureNotifyMask);
  // With this protocol set, the window manager asks for a close by sending a ClientMessage that
  // carries the atom. The last case of the switch compares against it.
  Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w, &wm_delete, 1);
  XMapWindow(display, w);
  used += pv_x11_wait_event(display, 0);

  XWindowAttributes attrs;
  if (XGetWindowAttributes(display, w, &attrs)) {
    used += attrs.x + attrs.y + attrs.width + attrs.height + attrs.depth;
    used += (attrs.visual == visual) + (attrs.root == root) + (attrs.colormap == colormap);
    used += (attrs.map_state == IsViewable) + attrs.all_event_masks + attrs.your_event_mask;
  }
  Window geometry_root;
  int gx, gy;
  unsigned int width, height, border, geometry_depth;
  // Xlib reports the position as signed and the sizes as unsigned, and the pointer types must
  // match exactly in both builds. Width and height are used again for the pixmap and the image.
  if (XGetGeometry(display, w, &geometry_root, &gx, &gy, &width, &height, &border,
                   &geometry_depth))
    used += geometry_root + gx + gy + border + geometry_depth;

  // Not initialised as a whole: XChangeGC reads only the members its mask names. The twelve
  // members set here match the twelve bits in the call, so a member added to one must be added to
  // the other.
  XGCValues values;
  values.function = GXcopy;
  values.foreground = black;
  values.background = white;
  values.line_width = 1;
  values.line_style = LineSolid;
  values.cap_style = CapButt;
  values.join_style = JoinMiter;
  values.arc_mode = ArcPieSlice;
  values.clip_mask = None;
  values.clip_x_origin = 0;
  values.clip_y_origin = 0;
  XFontStruct* font = XLoadQueryFont(display, "-misc-fixed-medium-r-normal--13-*");
  values.font = font->fid;
  XChangeGC(display, gc,
            GCFunction | GCForeground | GCBackground | GCLineWidth | GCLineStyle | GCCapStyle |
                GCJoinStyle | GCArcMode | GCClipMask | GCClipXOrigin | GCClipYOrigin | GCFont,
            &values);
  XSetForeground(display, gc, black);
  XSetFont(display, gc, font->fid);

  XClearWindow(display, w);
  // False means the cleared area produces no Expose event.
  XClearArea(display, w, 20, 124, 720, 22, False);
  XDrawLine(display, w, gc, 0, 0, 5, 0);
  XDrawRectangle(display, w, gc, 0, 0, 10, 5);
  XFillRectangle(display, w, gc, 0, 0, 10, 5);
  XDrawArc(display, w, gc, 0, 0, 12, 12, 0, 90 * 64);
  // Angles are in 64ths of a degree, and a negative extent runs clockwise: this arc starts at 90
  // degrees and sweeps back to 0.
  XFillArc(display, w, gc, 0, 0, 12, 12, 90 * 64, -90 * 64);
  // The y coordinate is the baseline, so adding the ascent puts the top of the text at 10.
  XDrawString(display, w, gc, 10, 10 + font->ascent, "Scan", 4);
  used += XTextWidth(font, "Scan", 4) + font->ascent + font->descent;

  // XCopyArea needs equal depths on both sides. A simple window takes its parent's depth, here the
  // root's, and the pixmap is made with the screen's default.
  Pixmap pixmap = XCreatePixmap(display, w, width, height, depth);
  XCopyArea(display, w, pixmap, gc, 0, 0, width, height, 0, 0);
  XFreePixmap(display, pixmap);

  XImage* image = XGetImage(display, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image) {
    // The bytes are read directly only when a pixel is 32 bits with the low byte first. XGetPixel
    // works for any layout. bytes_per_line is the step from one row to the next.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
      used += image->data[image->bytes_per_line];
    used += XGetPixel(image, 0, 0);
    XDestroyImage(image);
  }
  // XDestroyImage frees the pixel data along with the image, so the buffer must come from malloc
  // and is not freed again here. 2 × 2 pixels of 4 bytes each need 16 bytes.
  char* pixels = static_cast<char*>(std::malloc(4 * 4));
  // The last argument is 0, which lets Xlib work out the bytes per line from the width.
  XImage* wrapper = XCreateImage(display, visual, depth, ZPixmap, 0, pixels, 2, 2, 32, 0);
  XPutImage(display, w, gc, wrapper, 0, 0, 0, 0, 2, 2);
  XDestroyImage(wrapper);

  XLockDisplay(display);
  // XSync waits until the server has handled all requests, and False keeps the events already
  // queued. XFlush only sends what is buffered.
  XSync(display, False);
  XUnlockDisplay(display);
  XFlush(display);

  XEvent event;
  XNextEvent(display, &event);
  switch (event.type) {
    case KeyPress: {
      char text[32];
      KeySym keysym = NoSymbol;
      // XLookupString does not terminate the text. It is given 31 of the 32 bytes, which leaves
      // room for a terminator.
      int n = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
      used += n + keysym;
      used += (event.xkey.state & (ShiftMask | LockMask | ControlMask | Mod1Mask)) != 0;
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      used += event.xbutton.x + event.xbutton.y + event.xbutton.button +
              ((event.xbutton.state & Button1Mask) != 0);
      break;
    case MotionNotify:
      used += event.xmotion.x + event.xmotion.y +
              ((event.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) != 0);
      break;
    case Expose:
      // The count says how many more Expose events follow for the same window; zero marks the last
      // one.
      used += event.xexpose.x + event.xexpose.y + event.xexpose.width + event.xexpose.height +
              event.xexpose.count;
      break;
    case ConfigureNotify:
      used += event.xconfigure.width + event.xconfigure.height;
      break;
    case ClientMessage:
      // Message data comes as signed long, so it is cast to Atom before the comparison.
      used += static_cast<Atom>(event.xclient.data.l[0]) == wm_delete;
      break;
  }

  XCloseDisplay(display);
  return used;
}
