// The Xlib subset every window, drawing and input call of the program goes
// through. On Linux it is the system's Xlib with the display macros wrapped as
// the PVX accessors; the Windows build declares the subset itself and
// implements it over Win32 in x11_win32.cpp. The same toolkit code compiles
// against both, so every name, argument list and value below is Xlib's.
#pragma once

#ifdef _WIN32

// ---------------------------------------------------------------------------
// Identifiers and basic types. unsigned long is 32 bits on 64-bit Windows,
// which is what Xlib itself declares there; every identifier and pixel the
// layer hands out fits.

typedef unsigned long XID;
// Windows, pixmaps, fonts and the other identifiers share one integer type, so a Window or a
// Pixmap passes as a Drawable without a cast, and the compiler does not notice when one is given
// in place of another.
typedef XID Window;
typedef XID Drawable;
typedef XID Pixmap;
typedef XID Font;
typedef XID Colormap;
typedef XID KeySym;
typedef unsigned long Atom;
typedef unsigned long VisualID;
typedef unsigned long Time;
typedef char* XPointer;
typedef int Bool;
typedef int Status;

// These are macros, as in Xlib: a later header that uses True, None or Complex as an identifier
// has the word replaced, so such headers are included before this one.
#define True 1
#define False 0
// Zero is no valid identifier, so a Window or Pixmap set to 0 can stand for one not yet created.
// In a graphics context's clip mask it means no clipping.
#define None 0L
#define NoSymbol 0L
#define AllPlanes ((unsigned long)~0L)

// Both records belong to the layer; callers only hold pointers to them.
typedef struct _XDisplay Display;
// GC is itself a pointer while Display is the record, hence Display* beside a plain GC in the
// functions below.
typedef struct _XGC* GC;

// ---------------------------------------------------------------------------
// Records. Xlib's members in Xlib's order. Visual and XFontStruct have no
// extension-data member, XCharStruct holds ints, and XWindowAttributes ends
// at override_redirect, since there is no Screen record behind the layer.
// Xlib spells the member `class` as c_class in C++, and so do we.

typedef struct {
  VisualID visualid;
  int c_class;
  // Each mask marks where a channel sits in a pixel. With a red mask of 0xff0000, for example, the
  // shift is 16 and the channel has 8 bits, so a red of 0x80 contributes 0x800000.
  unsigned long red_mask, green_mask, blue_mask;
  int bits_per_rgb;
  int map_entries;
} Visual;

// XCreateGC and XChangeGC read just the members whose GC bit is in the value mask, so the others
// may stay unset.
typedef struct {
  int function;
  unsigned long plane_mask;
  unsigned long foreground;
  unsigned long background;
  int line_width;
  int line_style;
  int cap_style;
  int join_style;
  int fill_style;
  int fill_rule;
  int arc_mode;
  Pixmap tile;
  Pixmap stipple;
  int ts_x_origin;
  int ts_y_origin;
  Font font;
  int subwindow_mode;
  Bool graphics_exposures;
  int clip_x_origin;
  int clip_y_origin;
  Pixmap clip_mask;
  int dash_offset;
  // One number serves as both the dash and the gap: 4 gives four pixels on and four off.
  char dashes;
} XGCValues;

// Channels run from 0 to 65535, so an 8-bit value is widened by 257: 0x80 becomes 0x8080 and 0xff
// becomes 0xffff. XAllocColor takes the channels and fills in the pixel; XQueryColor goes the
// other way.
typedef struct {
  unsigned long pixel;
  unsigned short red, green, blue;
  char flags;
  char pad;
} XColor;

// Positions are 16-bit signed and sizes 16-bit unsigned, so larger values must be clamped before
// they are stored: an x of 40000 would turn into -25536.
typedef struct {
  short x, y;
  unsigned short width, height;
} XRectangle;

typedef struct {
  short x, y;
} XPoint;

// Bearings are measured from the drawing origin to the edges of the ink, and width is the advance
// to the next character. With lbearing 1, rbearing 7 and width 8 the ink is 6 pixels wide and the
// next character starts 8 pixels on.
typedef struct {
  int lbearing;
  int rbearing;
  int width;
  int ascent;
  int descent;
  int attributes;
} XCharStruct;

typedef struct {
  Atom name;
  unsigned long card32;
} XFontProp;

typedef struct {
  Font fid;
  unsigned direction;
  unsigned min_char_or_byte2;
  unsigned max_char_or_byte2;
  unsigned min_byte1;
  unsigned max_byte1;
  Bool all_chars_exist;
  unsigned default_char;
  int n_properties;
  XFontProp* properties;
  XCharStruct min_bounds;
  XCharStruct max_bounds;
  // Null when every character has the same metrics, which min_bounds and max_bounds then hold. In
  // a single-row font the index is the character minus min_char_or_byte2: with a first character
  // of 32, 'A' (65) is entry 33.
  XCharStruct* per_char;
  // These two space the lines of text. With ascent 11 and descent 3, a line whose top is at 20 has
  // its baseline at 31, and the next baseline is at 45.
  int ascent;
  int descent;
} XFontStruct;

typedef struct _XImage {
  int width, height;
  int xoffset;
  int format;
  // Row y starts at data + y * bytes_per_line, and a pixel takes bits_per_pixel, which can exceed
  // depth (24-bit colour is often stored in 32). With 400 bytes a line and 32 bits a pixel, pixel
  // (10, 2) is at byte 840.
  char* data;
  int byte_order;
  int bitmap_unit;
  int bitmap_bit_order;
  // Each row is rounded up to a multiple of this many bits: five 24-bit pixels need 15 bytes, and
  // a pad of 32 makes the row 16. Stepping by width alone would therefore drift.
  int bitmap_pad;
  int depth;
  int bytes_per_line;
  int bits_per_pixel;
  unsigned long red_mask;
  unsigned long green_mask;
  unsigned long blue_mask;
  XPointer obdata;
  struct funcs {
    struct _XImage* (*create_image)(struct _XDisplay*, Visual*, unsigned int, int, int, char*,
                                    unsigned int, unsigned int, int, int);
    int (*destroy_image)(struct _XImage*);
    unsigned long (*get_pixel)(struct _XImage*, int, int);
    int (*put_pixel)(struct _XImage*, int, int, unsigned long);
    struct _XImage* (*sub_image)(struct _XImage*, int, int, unsigned int, unsigned int);
    int (*add_pixel)(struct _XImage*, long);
  } f;
} XImage;

typedef struct {
  int x, y;
  int width, height;
  int border_width;
  int depth;
  Visual* visual;
  Window root;
  int c_class;
  int bit_gravity;
  int win_gravity;
  int backing_store;
  unsigned long backing_planes;
  unsigned long backing_pixel;
  Bool save_under;
  Colormap colormap;
  Bool map_installed;
  // IsViewable needs the window and its ancestors to be mapped; a mapped window under an unmapped
  // ancestor is IsUnviewable. Reading a window's pixels back depends on this state.
  int map_state;
  long all_event_masks;
  long your_event_mask;
  long do_not_propagate_mask;
  Bool override_redirect;
} XWindowAttributes;

typedef struct {
  // Tells which of the members below count. Just PPosition and PSize are defined on this branch,
  // so code shared by both builds can announce a position and a size, but has no names for the
  // limit, increment and aspect bits.
  long flags;
  int x, y;
  int width, height;
  int min_width, min_height;
  int max_width, max_height;
  int width_inc, height_inc;
  struct {
    int x;
    int y;
  } min_aspect, max_aspect;
  int base_width, base_height;
  int win_gravity;
} XSizeHints;

typedef struct {
  // Both strings are plain char*, so a C++ string literal needs a cast or a writable copy.
  char* res_name;
  char* res_class;
} XClassHint;

typedef struct _XComposeStatus {
  XPointer compose_ptr;
  int chars_matched;
} XComposeStatus;

// ---------------------------------------------------------------------------
// Events: the types the layer produces and the records that carry them.

#define KeyPress 2
// The numbers are those of the X protocol and have gaps, so a table indexed by event type needs
// room up to 33.
#define KeyRelease 3
#define ButtonPress 4
#define ButtonRelease 5
#define MotionNotify 6
#define Expose 12
#define ConfigureNotify 22
#define ClientMessage 33

// The event records below open with these same five members, so xany can be read before the type
// is known. In a ConfigureNotify the fifth is `event`, not `window`.
typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
} XAnyEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  // A millisecond clock of 32 bits that wraps after about 49.7 days. Compare two times by their
  // difference cut to 32 bits, since unsigned long has 64 on 64-bit Linux.
  Time time;
  int x, y;
  int x_root, y_root;
  unsigned int state;
  unsigned int keycode;
  Bool same_screen;
} XKeyEvent;
typedef XKeyEvent XKeyPressedEvent;
typedef XKeyEvent XKeyReleasedEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  Time time;
  int x, y;
  int x_root, y_root;
  // The modifiers and buttons as they were just before this event: the press of button 1 does not
  // yet show Button1Mask, while its release still does.
  unsigned int state;
  unsigned int button;
  Bool same_screen;
} XButtonEvent;
typedef XButtonEvent XButtonPressedEvent;
typedef XButtonEvent XButtonReleasedEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  Time time;
  int x, y;
  int x_root, y_root;
  unsigned int state;
  char is_hint;
  Bool same_screen;
} XMotionEvent;
typedef XMotionEvent XPointerMovedEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
  int x, y;
  int width, height;
  // How many Expose events of the same series are still to come. Code that redraws the whole
  // window can wait for 0; code that repaints just the given rectangle has to handle each one.
  int count;
} XExposeEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  // The window that selected the event, while `window` is the one that changed. They are equal
  // under StructureNotifyMask and differ when a parent listens for its children.
  Window event;
  Window window;
  int x, y;
  int width, height;
  int border_width;
  Window above;
  Bool override_redirect;
} XConfigureEvent;

typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Window window;
  Atom message_type;
  // Selects the union member in bits per item: 8 for b, 16 for s, 32 for l. Format 32 uses long
  // even where long has 64 bits, so l is 20 bytes on Windows and 40 on 64-bit Linux.
  int format;
  union {
    char b[20];
    short s[10];
    long l[5];
  } data;
} XClientMessageEvent;

typedef union _XEvent {
  // Overlaps the first member of each record, so read it first and then only the record it names.
  int type;
  XAnyEvent xany;
  XKeyEvent xkey;
  XButtonEvent xbutton;
  XMotionEvent xmotion;
  XExposeEvent xexpose;
  XConfigureEvent xconfigure;
  XClientMessageEvent xclient;
  // Holds the union at 24 longs or more: 96 bytes on Windows, where the key record needs 72.
  long pad[24];
} XEvent;

// Event masks the layer understands.
#define KeyPressMask (1L << 0)
// Mask bits do not follow from event types: KeyRelease is type 3 but bit 1, and Expose is type 12
// but bit 15. ClientMessage has no mask and arrives unselected, so XCheckMaskEvent does not find
// it while XCheckTypedEvent can.
#define KeyReleaseMask (1L << 1)
#define ButtonPressMask (1L << 2)
#define ButtonReleaseMask (1L << 3)
#define PointerMotionMask (1L << 6)
#define ExposureMask (1L << 15)
#define StructureNotifyMask (1L << 17)

// Modifier and button state in key, button and motion events. A Win32
// record has a member named ControlMask, so code that needs <windows.h>
// includes it before this header.
#define ShiftMask (1 << 0)
// Caps Lock sets this bit, so a shortcut test has to pick out the bits it cares about. Control
// with Caps Lock on gives 4 | 2 = 6, which is not equal to ControlMask.
#define LockMask (1 << 1)
#define ControlMask (1 << 2)
#define Mod1Mask (1 << 3)
#define Button1Mask (1 << 8)
#define Button2Mask (1 << 9)
#define Button3Mask (1 << 10)

// Button numbers; 4 and 5 are the wheel.
#define Button1 1
#define Button2 2
#define Button3 3
// A wheel notch comes as a press followed by a release, so scrolling on both would move twice.
#define Button4 4
#define Button5 5

// ---------------------------------------------------------------------------
// Graphics-context vocabulary.

// Value-mask bits of XCreateGC and XChangeGC, one per XGCValues member.
#define GCFunction (1L << 0)
#define GCPlaneMask (1L << 1)
#define GCForeground (1L << 2)
#define GCBackground (1L << 3)
#define GCLineWidth (1L << 4)
#define GCLineStyle (1L << 5)
#define GCCapStyle (1L << 6)
#define GCJoinStyle (1L << 7)
#define GCFillStyle (1L << 8)
#define GCFillRule (1L << 9)
#define GCTile (1L << 10)
#define GCStipple (1L << 11)
#define GCTileStipXOrigin (1L << 12)
#define GCTileStipYOrigin (1L << 13)
#define GCFont (1L << 14)
#define GCSubwindowMode (1L << 15)
#define GCGraphicsExposures (1L << 16)
#define GCClipXOrigin (1L << 17)
#define GCClipYOrigin (1L << 18)
#define GCClipMask (1L << 19)
#define GCDashOffset (1L << 20)
#define GCDashList (1L << 21)
// The one bit out of step with XGCValues: arc_mode stands between fill_rule and tile there, yet
// has bit 22, so a bit cannot be worked out from a member's position.
#define GCArcMode (1L << 22)

// Each number is the truth table of its operation. Bit 0 is the result for source 1 and
// destination 1, bit 1 for 1 and 0, bit 2 for 0 and 1, bit 3 for 0 and 0. GXxor sets bits 1 and 2,
// hence 6; GXcopy sets bits 0 and 1, hence 3.
#define GXclear 0x0
#define GXand 0x1
#define GXandReverse 0x2
#define GXcopy 0x3
#define GXandInverted 0x4
#define GXnoop 0x5
// Drawing the same thing twice restores what was there: 0x3c under a source of 0xff becomes 0xc3,
// then 0x3c again.
#define GXxor 0x6
#define GXor 0x7
#define GXnor 0x8
#define GXequiv 0x9
#define GXinvert 0xa
#define GXorReverse 0xb
#define GXcopyInverted 0xc
#define GXorInverted 0xd
#define GXnand 0xe
#define GXset 0xf

#define LineSolid 0
#define LineOnOffDash 1
#define LineDoubleDash 2

// Leaves out the last point of a thin line, so joined segments drawn with GXxor do not cancel out
// where they meet.
#define CapNotLast 0
#define CapButt 1
#define CapRound 2
#define CapProjecting 3

#define JoinMiter 0
#define JoinRound 1
#define JoinBevel 2

#define ArcChord 0
#define ArcPieSlice 1

// Point lists of XDrawPoints, XDrawLines and XFillPolygon.
#define CoordModeOrigin 0
// Each point after the first is an offset from the one before: (10,10), (5,0), (0,5) means
// (10,10), (15,10), (15,15).
#define CoordModePrevious 1

// Shapes of XFillPolygon.
#define Complex 0
// Nonconvex and Convex are promises that allow a faster fill; if the path breaks them the result
// is undefined. Complex suits a path that may cross itself.
#define Nonconvex 1
#define Convex 2

// Orderings of XSetClipRectangles.
#define Unsorted 0
// The sorted orderings are likewise promises by the caller. A list not in the stated order may be
// refused or clip wrongly, so Unsorted is the choice when the order is unknown.
#define YSorted 1
#define YXSorted 2
#define YXBanded 3

// ---------------------------------------------------------------------------
// Images, windows and colours.

#define XYBitmap 0
#define XYPixmap 1
#define ZPixmap 2

#define LSBFirst 0
#define MSBFirst 1

// XWindowAttributes.map_state.
#define IsUnmapped 0
#define IsUnviewable 1
#define IsViewable 2

// Visual.c_class; the layer's only visual.
#define TrueColor 4

// XColor.flags.
#define DoRed (1 << 0)
#define DoGreen (1 << 1)
#define DoBlue (1 << 2)

// XSizeHints.flags: where and how large the program asks the window to be.
#define PPosition (1L << 2)
#define PSize (1L << 3)

// Window properties: the predefined type ATOM and how a change applies.
#define XA_ATOM ((Atom)4)
#define PropModeReplace 0

// ---------------------------------------------------------------------------
// Keysyms: the keys the layer translates and the names it knows.

#define XK_BackSpace 0xff08
// For Tab, Return, Escape, BackSpace and Delete the low seven bits are the ASCII control code:
// 0xff09 & 0x7f is 9.
#define XK_Tab 0xff09
#define XK_Return 0xff0d
#define XK_Escape 0xff1b
#define XK_Delete 0xffff
// What Shift+Tab commonly yields on X servers instead of XK_Tab, so moving the focus backwards has
// to look for this value too.
#define XK_ISO_Left_Tab 0xfe20

#define XK_Home 0xff50
#define XK_Left 0xff51
#define XK_Up 0xff52
#define XK_Right 0xff53
#define XK_Down 0xff54
#define XK_Page_Up 0xff55
#define XK_Page_Down 0xff56
#define XK_End 0xff57
#define XK_Insert 0xff63

// Distinct from XK_Return, so code that accepts Enter tests both.
#define XK_KP_Enter 0xff8d
#define XK_KP_Multiply 0xffaa
#define XK_KP_Add 0xffab
#define XK_KP_Subtract 0xffad
#define XK_KP_Decimal 0xffae
#define XK_KP_Divide 0xffaf
// The keypad digits are consecutive, so a digit is the keysym minus XK_KP_0: 0xffb5 gives 5. They
// differ from the main row's XK_0 to XK_9.
#define XK_KP_0 0xffb0
#define XK_KP_1 0xffb1
#define XK_KP_2 0xffb2
#define XK_KP_3 0xffb3
#define XK_KP_4 0xffb4
#define XK_KP_5 0xffb5
#define XK_KP_6 0xffb6
#define XK_KP_7 0xffb7
#define XK_KP_8 0xffb8
#define XK_KP_9 0xffb9

// F1 to F35 are consecutive, so Fn is XK_F1 + n - 1: F12 is 0xffbe + 11 = 0xffc9.
#define XK_F1 0xffbe
#define XK_F2 0xffbf
#define XK_F3 0xffc0
#define XK_F4 0xffc1
#define XK_F5 0xffc2
#define XK_F6 0xffc3
#define XK_F7 0xffc4
#define XK_F8 0xffc5
#define XK_F9 0xffc6
#define XK_F10 0xffc7
#define XK_F11 0xffc8
#define XK_F12 0xffc9
#define XK_F13 0xffca
#define XK_F14 0xffcb
#define XK_F15 0xffcc
#define XK_F16 0xffcd
#define XK_F17 0xffce
#define XK_F18 0xffcf
#define XK_F19 0xffd0
#define XK_F20 0xffd1
#define XK_F21 0xffd2
#define XK_F22 0xffd3
#define XK_F23 0xffd4
#define XK_F24 0xffd5
#define XK_F25 0xffd6
#define XK_F26 0xffd7
#define XK_F27 0xffd8
#define XK_F28 0xffd9
#define XK_F29 0xffda
#define XK_F30 0xffdb
#define XK_F31 0xffdc
#define XK_F32 0xffdd
#define XK_F33 0xffde
#define XK_F34 0xffdf
#define XK_F35 0xffe0

#define XK_Shift_L 0xffe1
#define XK_Control_L 0xffe3
#define XK_Caps_Lock 0xffe5
#define XK_Alt_L 0xffe9

// From here on a keysym equals the character's ASCII code, so it can be compared with a character
// literal.
#define XK_space 0x0020
#define XK_quotedbl 0x0022
#define XK_apostrophe 0x0027
#define XK_plus 0x002b
#define XK_comma 0x002c
#define XK_minus 0x002d
#define XK_period 0x002e
#define XK_slash 0x002f
#define XK_0 0x0030
#define XK_1 0x0031
#define XK_2 0x0032
#define XK_3 0x0033
#define XK_4 0x0034
#define XK_5 0x0035
#define XK_6 0x0036
#define XK_7 0x0037
#define XK_8 0x0038
#define XK_9 0x0039
#define XK_colon 0x003a
#define XK_semicolon 0x003b
#define XK_less 0x003c
#define XK_equal 0x003d
#define XK_greater 0x003e
#define XK_question 0x003f
// Capitals and small letters are separate keysyms, 0x20 apart. Shift or Caps Lock changes which
// one XLookupString reports, so a letter shortcut has to accept both.
#define XK_A 0x0041
#define XK_B 0x0042
#define XK_C 0x0043
#define XK_D 0x0044
#define XK_E 0x0045
#define XK_F 0x0046
#define XK_G 0x0047
#define XK_H 0x0048
#define XK_I 0x0049
#define XK_J 0x004a
#define XK_K 0x004b
#define XK_L 0x004c
#define XK_M 0x004d
#define XK_N 0x004e
#define XK_O 0x004f
#define XK_P 0x0050
#define XK_Q 0x0051
#define XK_R 0x0052
#define XK_S 0x0053
#define XK_T 0x0054
#define XK_U 0x0055
#define XK_V 0x0056
#define XK_W 0x0057
#define XK_X 0x0058
#define XK_Y 0x0059
#define XK_Z 0x005a
#define XK_bracketleft 0x005b
#define XK_backslash 0x005c
#define XK_bracketright 0x005d
#define XK_underscore 0x005f
#define XK_grave 0x0060
#define XK_a 0x0061
#define XK_b 0x0062
#define XK_c 0x0063
#define XK_d 0x0064
#define XK_e 0x0065
#define XK_f 0x0066
#define XK_g 0x0067
#define XK_h 0x0068
#define XK_i 0x0069
#define XK_j 0x006a
#define XK_k 0x006b
#define XK_l 0x006c
#define XK_m 0x006d
#define XK_n 0x006e
#define XK_o 0x006f
#define XK_p 0x0070
#define XK_q 0x0071
#define XK_r 0x0072
#define XK_s 0x0073
#define XK_t 0x0074
#define XK_u 0x0075
#define XK_v 0x0076
#define XK_w 0x0077
#define XK_x 0x0078
#define XK_y 0x0079
#define XK_z 0x007a
#define XK_braceleft 0x007b
#define XK_bar 0x007c
#define XK_braceright 0x007d
#define XK_asciitilde 0x007e

// ---------------------------------------------------------------------------
// Functions, with Xlib's names, argument order and types.

extern "C" {

// Connection and general.
Status XInitThreads(void);
// Returns null when no display can be opened. With Xlib a null name means the DISPLAY variable,
// and XInitThreads has to come before this call if threads are to share the connection.
Display* XOpenDisplay(const char* display_name);
int XCloseDisplay(Display* display);
void XLockDisplay(Display* display);
void XUnlockDisplay(Display* display);
int XFlush(Display* display);
// Waits until the requests sent so far have been handled, where XFlush merely sends them. A true
// `discard` also throws away the queued events, input included.
int XSync(Display* display, Bool discard);
unsigned long XNextRequest(Display* display);
Bool XQueryExtension(Display* display, const char* name, int* major_opcode_return,
                     int* first_event_return, int* first_error_return);
int XFree(void* data);

// Replacements for Xlib's display macros; the screen is always 0.
int PVXDefaultScreen(Display* display);
// Xlib's macros read members of the Display record, which is opaque on this branch, so these are
// functions.
Window PVXRootWindow(Display* display, int screen);
unsigned long PVXBlackPixel(Display* display, int screen);
unsigned long PVXWhitePixel(Display* display, int screen);
int PVXDefaultDepth(Display* display, int screen);
Visual* PVXDefaultVisual(Display* display, int screen);
GC PVXDefaultGC(Display* display, int screen);
Colormap PVXDefaultColormap(Display* display, int screen);
int PVXDisplayWidth(Display* display, int screen);
int PVXDisplayHeight(Display* display, int screen);

// Windows.
Window XCreateSimpleWindow(Display* display, Window parent, int x, int y, unsigned int width,
                           unsigned int height, unsigned int border_width, unsigned long border,
                           unsigned long background);
int XDestroyWindow(Display* display, Window w);
int XMapWindow(Display* display, Window w);
int XUnmapWindow(Display* display, Window w);
int XStoreName(Display* display, Window w, const char* window_name);
int XSelectInput(Display* display, Window w, long event_mask);
Status XSetWMProtocols(Display* display, Window w, Atom* protocols, int count);
void XSetWMNormalHints(Display* display, Window w, XSizeHints* hints);
int XSetClassHint(Display* display, Window w, XClassHint* class_hints);
// nelements counts items, not bytes. For format 32 the data is an array of long, so an Atom array
// can be passed with a cast on either platform.
int XChangeProperty(Display* display, Window w, Atom property, Atom type, int format, int mode,
                    const unsigned char* data, int nelements);
Status XGetWindowAttributes(Display* display, Window w,
                            XWindowAttributes* window_attributes_return);
Status XGetGeometry(Display* display, Drawable d, Window* root_return, int* x_return, int* y_return,
                    unsigned int* width_return, unsigned int* height_return,
                    unsigned int* border_width_return, unsigned int* depth_return);
int XClearWindow(Display* display, Window w);
// A width or height of 0 reaches to the window's edge: x 20 in a window 760 wide clears 740
// pixels. With `exposures` true the cleared area also produces Expose events; XClearWindow
// produces none.
int XClearArea(Display* display, Window w, int x, int y, unsigned int width, unsigned int height,
               Bool exposures);
int XResizeWindow(Display* display, Window w, unsigned int width, unsigned int height);
int XMoveWindow(Display* display, Window w, int x, int y);
int XMoveResizeWindow(Display* display, Window w, int x, int y, unsigned int width,
                      unsigned int height);
int XRaiseWindow(Display* display, Window w);
// Pixels already on screen stay as they are until the window is next cleared or exposed.
int XSetWindowBackground(Display* display, Window w, unsigned long background_pixel);

// Events.
int XPending(Display* display);
// Blocks while the queue is empty, so a loop with other work asks XPending or pv_x11_wait_event
// first. XPeekEvent blocks too, but leaves the event queued.
int XNextEvent(Display* display, XEvent* event_return);
int XPeekEvent(Display* display, XEvent* event_return);
// Does not wait, and takes the first match from wherever it stands in the queue, so it can
// overtake earlier events of other types.
Bool XCheckTypedEvent(Display* display, int event_type, XEvent* event_return);
Bool XCheckMaskEvent(Display* display, long event_mask, XEvent* event_return);

// Graphics contexts.
GC XCreateGC(Display* display, Drawable d, unsigned long valuemask, XGCValues* values);
int XChangeGC(Display* display, GC gc, unsigned long valuemask, XGCValues* values);
int XFreeGC(Display* display, GC gc);
int XSetForeground(Display* display, GC gc, unsigned long foreground);
int XSetBackground(Display* display, GC gc, unsigned long background);
int XSetFont(Display* display, GC gc, Font font);
int XSetLineAttributes(Display* display, GC gc, unsigned int line_width, int line_style,
                       int cap_style, int join_style);
// None removes the clip, also one set by XSetClipRectangles. An empty rectangle list does the
// opposite and shuts out all drawing.
int XSetClipMask(Display* display, GC gc, Pixmap pixmap);
int XSetClipOrigin(Display* display, GC gc, int clip_x_origin, int clip_y_origin);
int XSetClipRectangles(Display* display, GC gc, int clip_x_origin, int clip_y_origin,
                       XRectangle* rectangles, int n, int ordering);
int XSetFunction(Display* display, GC gc, int function);

// Drawing primitives.
int XDrawPoint(Display* display, Drawable d, GC gc, int x, int y);
int XDrawPoints(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int mode);
int XDrawLine(Display* display, Drawable d, GC gc, int x1, int y1, int x2, int y2);
int XDrawLines(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int mode);
// The outline covers width + 1 by height + 1 pixels, while XFillRectangle covers exactly width by
// height. To frame a 10 by 5 area, pass 9 and 4.
int XDrawRectangle(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height);
int XDrawRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles);
int XFillRectangle(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height);
int XFillRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles);
// Angles are in 64ths of a degree, counterclockwise from three o'clock, and angle2 is the extent
// rather than the end: a full circle is 0 and 360 * 64 = 23040.
int XDrawArc(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2);
int XFillArc(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2);
int XFillPolygon(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int shape,
                 int mode);

// Pixmaps and images.
Pixmap XCreatePixmap(Display* display, Drawable d, unsigned int width, unsigned int height,
                     unsigned int depth);
// Makes a pixmap of depth 1. Rows are padded to whole bytes with the leftmost pixel in the lowest
// bit, so a width of 10 takes 2 bytes a row.
Pixmap XCreateBitmapFromData(Display* display, Drawable d, const char* data, unsigned int width,
                             unsigned int height);
int XFreePixmap(Display* display, Pixmap pixmap);
int XCopyArea(Display* display, Drawable src, Drawable dest, GC gc, int src_x, int src_y,
              unsigned int width, unsigned int height, int dest_x, int dest_y);
XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset,
                     char* data, unsigned int width, unsigned int height, int bitmap_pad,
                     int bytes_per_line);
// By Xlib's contract this frees the pixel data with the record, so data given to XCreateImage must
// come from malloc, or be detached by setting `data` to null first.
int XDestroyImage(XImage* ximage);
unsigned long XGetPixel(XImage* ximage, int x, int y);
int XPutPixel(XImage* ximage, int x, int y, unsigned long pixel);
int XPutImage(Display* display, Drawable d, GC gc, XImage* image, int src_x, int src_y,
              int dest_x, int dest_y, unsigned int width, unsigned int height);
XImage* XGetImage(Display* display, Drawable d, int x, int y, unsigned int width,
                  unsigned int height, unsigned long plane_mask, int format);

// Fonts and text.
XFontStruct* XLoadQueryFont(Display* display, const char* name);
int XFreeFont(Display* display, XFontStruct* font_struct);
int XTextWidth(XFontStruct* font_struct, const char* string, int count);
// y is the baseline, not the top of the text, and length counts bytes. XDrawImageString also fills
// the box behind the text with the background colour.
int XDrawString(Display* display, Drawable d, GC gc, int x, int y, const char* string, int length);
int XDrawImageString(Display* display, Drawable d, GC gc, int x, int y, const char* string,
                     int length);

// Colours.
Status XAllocColor(Display* display, Colormap colormap, XColor* screen_in_out);
int XQueryColor(Display* display, Colormap colormap, XColor* def_in_out);
Status XAllocNamedColor(Display* display, Colormap colormap, const char* color_name,
                        XColor* screen_def_return, XColor* exact_def_return);

// Atoms.
Atom XInternAtom(Display* display, const char* atom_name, Bool only_if_exists);
// The caller releases the returned string with XFree; the one from XKeysymToString belongs to the
// library and must not be freed.
char* XGetAtomName(Display* display, Atom atom);

// Keys.
int XLookupString(XKeyEvent* event_struct, char* buffer_return, int bytes_buffer,
                  KeySym* keysym_return, XComposeStatus* status_in_out);
KeySym XLookupKeysym(XKeyEvent* key_event, int index);
char* XKeysymToString(KeySym keysym);
// Takes the name without its XK_ prefix, such as "Return", and gives NoSymbol for an unknown one.
KeySym XStringToKeysym(const char* string);

// Child processes: POSIX-style start, poll and kill for Windows code. The
// registry owns a registered process handle (a Win32 HANDLE) from then on.
int pv_win32_register_child(int pid, void* process_handle);
int pv_win32_child_exited(int pid, int* status_return);
int pv_win32_kill_child(int pid);

}  // extern "C"

#else

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// The macros behind these wrappers dereference the Display, so apart from PVXDefaultGC they need a
// non-null one. The screen may be other than 0 here, so pass this result on instead of a literal
// 0.
inline int PVXDefaultScreen(Display* d) { return DefaultScreen(d); }
inline Window PVXRootWindow(Display* d, int s) { return RootWindow(d, s); }
inline unsigned long PVXBlackPixel(Display* d, int s) { return BlackPixel(d, s); }
inline unsigned long PVXWhitePixel(Display* d, int s) { return WhitePixel(d, s); }
inline int PVXDefaultDepth(Display* d, int s) { return DefaultDepth(d, s); }
inline Visual* PVXDefaultVisual(Display* d, int s) { return DefaultVisual(d, s); }
// A null display gives a null GC instead of a crash. The GC is shared by users of the screen and
// belongs to the display, so it is not for the caller to free.
inline GC PVXDefaultGC(Display* d, int s) { return d ? DefaultGC(d, s) : nullptr; }
inline Colormap PVXDefaultColormap(Display* d, int s) { return DefaultColormap(d, s); }
inline int PVXDisplayWidth(Display* d, int s) { return DisplayWidth(d, s); }
inline int PVXDisplayHeight(Display* d, int s) { return DisplayHeight(d, s); }

#endif

// Reading back a window that is not viewable (a window manager still holds
// its map, or part of it lies off screen) is a protocol error, and Xlib's
// default handler ends the process on it. Callers already treat a null
// XGetImage as a failed read, so the window path lets exactly those errors
// go. Our Win32 layer raises no protocol errors.
#ifdef _WIN32
inline void pv_x11_soft_read_errors() {}
#else
// The Windows branch supplies an empty inline body, so callers can use the same call in both
// builds without a platform test.
void pv_x11_soft_read_errors();
#endif

// Waits until an event is queued or `timeout_ms` milliseconds have passed:
// whether one is. What XNextEvent waits for, with an end, for a window that
// also acts on a clock.
bool pv_x11_wait_event(Display* display, int timeout_ms);

