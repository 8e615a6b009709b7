// Process-wide drawing measures of the rounded design: corner radius,
// padding, card shadow, tint and shade. They start with built-in values and
// come into force once a theme is applied.
#pragma once

struct PvTheme;

struct DesignTokens {
  bool enabled = false;  // drawing code ignores the tokens while false
  double radius_scale_large = 1.1;  // controls >= 90 px tall or >= 300 px wide
  double radius_scale_small = 0.5;
  double pad_scale = 0.9;  // padding: radius (at least the control's minimum, at most 40) * this
  int radius = 16;
  int card_border = 1;
  int shadow_dy = 6;
  int shadow_blur = 16;
  double shadow_alpha = 0.45;  // 0.45 on dark themes, 0.18 on light ones
  double tint = 0.07;  // lighter shade: c + (255 - c) * tint
  double shade = 0.05;  // darker shade: c - c * shade
  int bg[3] = {13, 17, 23};  // behind cards drawn without an outer colour
};

// The tokens in force. Written by pv_apply_design when the window applies
// its theme, before anything is drawn (and by tests); read by the drawing
// helpers on the event-loop thread.
extern DesignTokens g_design;

// Switches the tokens on for `theme` (null changes nothing). PEVRA_ROUNDED=0
// or =off keeps the design off for the whole process.
void pv_apply_design(const PvTheme* theme);

// True when the tokens are in force. Reads the environment at every call.
bool rounded_design_active();
