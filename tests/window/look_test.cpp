// The Windows build's window against the native build's on the same X
// server, in the plain look (PEVRA_ROUNDED=0: rectangles and lines, no
// cards): the whole inside of each window, pixel for pixel, at launch and
// after each widget has taken the keyboard focus. Both windows' insides are
// read with XGetImage on the window itself, so the native window's X border
// (which a Win32 window has not) stays out of the picture and no offset is
// allowed.
//
// A widget takes the focus when pressed and keeps it; no key moves it. Each
// button is pressed and released off itself, which focuses it without
// running its action, so every frame shows the same report in both builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "session.h"

namespace window {
namespace {

const Point kOffWidgets{10, 99};  // the left margin, level with the buttons

// The steps after the launch, each followed by a comparison of the windows.
std::vector<Step> focus_steps() {
  return {
      drag("Scan processes off itself", kScanButton, kOffWidgets).changes({kWholeArea}),
      drag("Run selftest off itself", kSelftestButton, kOffWidgets).changes({kWholeArea}),
      drag("Show example data off itself", kMockButton, kOffWidgets).changes({kWholeArea}),
      click("the check box", kCheckBox).changes({kWholeArea}),
      click("the entry", kEntryField).changes({kWholeArea}),
      click("the report", kInView).changes({kWholeArea}),
  };
}

// The rows where the window draws strings. The Windows build draws them in
// a Windows font whose cell matches the X font's, but whose glyphs are its
// own, so their pixels are left out; their boxes are one row taller than the
// glyphs above and below. Outlines, focus rings, the check mark, fills and
// the entry's caret above and below the text are compared.
const Rect kStrings[] = {
    {20, 21, 115, 13},    // "Top N:"
    {20, 59, 720, 13},    // the hint below the buttons
    {148, 22, 589, 13},   // the entry's placeholder
    {24, 93, 152, 13},    // the buttons' captions, inside their focus rings
    {194, 93, 132, 13},
    {344, 93, 182, 13},
    {568, 93, 170, 13},   // the check box's caption
    {20, 128, 720, 13},   // the status
    {22, 154, 716, 356},  // the report, inside the view's focus ring
    {20, 524, 720, 13},   // the summary
};

bool in(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

bool in_strings(int x, int y) {
  for (const Rect& r : kStrings)
    if (in(r, x, y)) return true;
  return false;
}

// Where a pixel lies, for the failure messages.
struct Named {
  const char* name;
  Rect rect;
};
const Named kPlaces[] = {
    {"the label \"Top N:\"", kTopLabel}, {"the entry", kEntry},
    {"the button \"Scan processes\"", {20, 82, 161, 35}},
    {"the button \"Run selftest\"", {190, 82, 141, 35}},
    {"the button \"Show example data\"", {340, 82, 191, 35}},
    {"the check box", kCheck}, {"the status", kStatus}, {"the report", kView},
    {"the summary", kSummary},
};

std::string place(int x, int y) {
  for (const Named& n : kPlaces)
    if (in(n.rect, x, y)) return n.name;
  return "the background";
}

std::string rgb(uint32_t pixel) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06x", pixel);
  return buf;
}

// Empty when the frames are equal but for the strings' glyphs; otherwise how
// many pixels differ, the box around them and the first few in reading
// order, each with its widget.
std::string differences(const Frame& native, const Frame& wine) {
  std::ostringstream out;
  if (native.width != wine.width || native.height != wine.height) {
    out << "native " << native.width << "x" << native.height << ", Wine " << wine.width << "x"
        << wine.height;
    return out.str();
  }
  long count = 0;
  int x0 = native.width, y0 = native.height, x1 = -1, y1 = -1;
  std::ostringstream first;
  for (int y = 0; y < native.height; ++y)
    for (int x = 0; x < native.width; ++x) {
      if (native.at(x, y) == wine.at(x, y) || in_strings(x, y)) continue;
      if (++count <= 8)
        first << "\n  " << x << "," << y << " (" << place(x, y) << "): native "
              << rgb(native.at(x, y)) << ", Wine " << rgb(wine.at(x, y));
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (count == 0) return "";
  out << count << " pixels differ, all within " << x0 << "," << y0 << " to " << x1 << "," << y1
      << "; the first:" << first.str();
  return out.str();
}

struct Look {
  const char* name;
  std::vector<std::string> args;
  Launch launch;
};

class WindowLook : public ::testing::TestWithParam<Look> {};

TEST_P(WindowLook, WineDrawsTheNativeWindow) {
  const char* native = std::getenv("QUORVEL_NATIVE_BIN");
  if (!under_runner() || !native || !*native)
    GTEST_SKIP() << "needs quorvel.exe through Wine (QUORVEL_BIN, QUORVEL_RUNNER) and the native "
                    "build (QUORVEL_NATIVE_BIN)";
  const Look& look = GetParam();
  std::vector<Step> steps = focus_steps();
  steps.push_back(close_window().exits(0));
  const Case c(look.name, look.args, {{"PEVRA_ROUNDED", "0"}}, look.launch, steps);

  std::vector<Frame> by_native;
  {
    SCOPED_TRACE("the native build");
    NativeProgram program(native);
    by_native = frames_of(c);
  }
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::vector<Frame> by_wine;
  {
    SCOPED_TRACE("the Windows build");
    by_wine = frames_of(c);
  }
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // The frame after the close step is the one before it.
  for (size_t i = 0; i + 1 < by_native.size() && i + 1 < by_wine.size(); ++i) {
    const std::string d = differences(by_native[i], by_wine[i]);
    if (!d.empty())
      ADD_FAILURE() << (i == 0 ? std::string("at launch") : "after: " + steps[i - 1].action.what)
                    << ": " << d;
  }
}

Look themed_look(const char* id) { return {id, {"--theme", id}, themed(id)}; }

const Look kLooks[] = {
    {"default", {}, {}},          themed_look("github-dark"), themed_look("nord"),
    themed_look("solarized-dark"), themed_look("github-light"), themed_look("solarized-light"),
    // Drawn straight into the window: each frame must clear what the last
    // one left, such as the focus ring of the widget that lost the focus.
    {"immediate", {"--render-mode", "immediate"}, {}},
};

std::string look_name(const ::testing::TestParamInfo<Look>& info) {
  return test_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Plain, WindowLook, ::testing::ValuesIn(kLooks), look_name);

}  // namespace
}  // namespace window
