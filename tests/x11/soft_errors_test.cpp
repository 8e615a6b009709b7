// A card drawn on a window that is not viewable yet, as when a window
// manager holds the first map: the read-back fails, the program goes on.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "card.h"
#include "design.h"
#include "themes.h"
#include "x_test.h"

namespace {

class SoftErrorsTest : public XTest {};

TEST_F(SoftErrorsTest, ReadBackOfAnUnmappedWindowIsAFailedReadNotAnExit) {
  pv_x11_soft_read_errors();
  pv_x11_soft_read_errors();  // twice keeps Xlib's handler behind it
  pv_apply_design(pv_find_theme("nord"));
  Window w = XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0, 0, 200, 100, 0, 0, 0);
  EXPECT_EQ(XGetImage(dpy(), w, 0, 0, 10, 10, AllPlanes, ZPixmap), nullptr);
  EXPECT_TRUE(xf::draw_card(dpy(), w, PVXDefaultGC(dpy(), screen()), 20, 20, 180, 54, 8,
                            {90, 90, 90}, {80, 80, 80}, {60, 60, 60}, 1.0, nullptr));
  XSync(dpy(), False);
  XDestroyWindow(dpy(), w);
  XSync(dpy(), False);
  SUCCEED() << "still running";
}

}  // namespace
