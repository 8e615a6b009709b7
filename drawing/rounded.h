// Control chrome: corner radii, the rounded hit test and the painters of
// control bodies and outlines. With the rounded design active and a polished
// style a body is a card; otherwise, or when no card can be drawn, it is flat
// (rectangles and quarter circles with the style's own corner radius).
#pragma once

#include "pv_x11.h"
#include "styles.h"

namespace xf {

// v rounded to the nearest integer, halves away from zero.
int nearest(double v);

// Ascent plus descent of the style's font, 0 without one.
int font_height(const SStyle& s);

// The design's padding inside a control: its radius, at least min_radius
// and at most 40, times the padding scale, rounded. Applies whether or not
// the design is on; callers decide.
int design_padding(int min_radius);

// The design's corner radius for a control of this size: at least
// min_radius (at most 40) before scaling, never more than half the smaller
// side. Applies whether or not the design is on; callers decide.
int radius_for(int width, int height, int min_radius);

// Whether (px, py) lies inside the rectangle, corners rounded by `radius`
// while the rounded design is active.
bool rounded_contains(int px, int py, int x, int y, int x2, int y2, int radius);

// The painters take the body's corners (x, y) and (x2, y2). They leave the
// GC's foreground and line width changed.
//
// True when the body became a card, which carries its own border ring.
bool fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y, int x2,
                       int y2);
// `over_card`: the body of the same rectangle, just drawn, is a card; its
// ring then stands for an outline of width 0 or 1, which is left out.
void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y,
                          int x2, int y2, bool over_card = false);
// A push button: a card with the small radius and a full shadow, which
// carries its own ring; flat, a body and an outline.
void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y,
                           int x2, int y2);
// A small shape in `color` (the check box): a card when the design is active
// and `card` is set, else a rectangle in the GC's current foreground.
// `adopt_style_bg` lets a white shell take a polished style's background.
// True when it became a card, whose border stands for an outline.
bool draw_shell(Display* display, Drawable d, GC gc, const SStyle& s, Srgb color, bool card,
                double strength, int x, int y, int x2, int y2, bool adopt_style_bg);

}  // namespace xf
