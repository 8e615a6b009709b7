// A contact sheet of the control chrome in every theme, for looking at the
// cards by eye: anti-aliased corners, soft shadows, no seam between body and
// ring. Not part of the normal run:
//   rounded_x_test --gtest_also_run_disabled_tests --gtest_filter='*ContactSheet*'
// writes $QUORVEL_SHEET_DIR (default /tmp)/quorvel-contact-sheet.png.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "caches.h"
#include "design.h"
#include "rounded.h"
#include "themes.h"
#include "x_test.h"

namespace {

const int kTileW = 420, kTileH = 210, kColumns = 3;

class ContactSheet : public XTest {};

TEST_F(ContactSheet, DISABLED_EveryTheme) {
  const int rows = (kPvThemeCount + kColumns - 1) / kColumns;
  const int width = kColumns * kTileW, height = rows * kTileH;
  Pixmap sheet = XCreatePixmap(dpy(), PVXRootWindow(dpy(), screen()), width, height,
                               PVXDefaultDepth(dpy(), screen()));
  GC gc = XCreateGC(dpy(), sheet, 0, nullptr);
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  if (font) XSetFont(dpy(), gc, font->fid);
  auto pixel = [&](Srgb c) { return xf::alloc_color_cached(dpy(), screen(), c.r, c.g, c.b); };
  auto text = [&](unsigned long fg, int x, int y, const std::string& s) {
    if (!font) return;
    XSetForeground(dpy(), gc, fg);
    XDrawString(dpy(), sheet, gc, x, y, s.c_str(), static_cast<int>(s.size()));
  };

  for (size_t i = 0; i < kPvThemeCount; ++i) {
    const PvTheme& theme = kPvThemes[i];
    pv_apply_design(&theme);
    const int ox = static_cast<int>(i % kColumns) * kTileW;
    const int oy = static_cast<int>(i / kColumns) * kTileH;
    XSetForeground(dpy(), gc, pixel(pv_srgb(theme.bg)));
    XFillRectangle(dpy(), sheet, gc, ox, oy, kTileW, kTileH);

    // The window's "default" style for this theme.
    SStyle s;
    s.bg_rgb = pv_srgb(theme.surface);
    s.active_rgb = pv_srgb(theme.border);
    s.border_rgb = pv_srgb(theme.fg);
    s.fg_rgb = pv_srgb(theme.fg);
    s.bg_pixel = pixel(s.bg_rgb);
    s.active_pixel = pixel(s.active_rgb);
    s.border_pixel = pixel(s.border_rgb);
    s.fg_pixel = pixel(s.fg_rgb);
    s.polished = true;
    s.corner_radius = 6;
    s.border_width = 1;
    s.font = font;

    text(s.fg_pixel, ox + 12, oy + 18, theme.id);
    const bool card =
        xf::fill_rounded_rect(dpy(), sheet, gc, s, ox + 190, oy + 6, ox + 410, oy + 32);  // entry
    xf::draw_rounded_outline(dpy(), sheet, gc, s, ox + 190, oy + 6, ox + 410, oy + 32, card);
    const char* captions[] = {"Scan processes", "Run selftest"};
    for (int b = 0; b < 2; ++b) {
      int bx = ox + 12 + b * 170;
      xf::draw_polished_control(dpy(), sheet, gc, s, bx, oy + 44, bx + 160, oy + 78);
      text(s.fg_pixel, bx + 14, oy + 66, captions[b]);
    }
    xf::draw_shell(dpy(), sheet, gc, s, Srgb{255, 255, 255}, true, 0.0, ox + 356, oy + 53, ox + 371,
                   oy + 68, true);  // the check box
    xf::fill_rounded_rect(dpy(), sheet, gc, s, ox + 12, oy + 94, ox + 408, oy + 198);  // view
    text(s.fg_pixel, ox + 26, oy + 118, "PID   FDS  LIMIT  COMMAND");
  }

  const std::string path = sheet_dir() + "/quorvel-contact-sheet.png";
  XSync(dpy(), False);
  EXPECT_TRUE(save_png(dpy(), sheet, width, height, path)) << path;
  XFreeGC(dpy(), gc);
  XFreePixmap(dpy(), sheet);
  std::printf("contact sheet: %s\n", path.c_str());
}

}  // namespace
