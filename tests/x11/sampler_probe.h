// What sampler_probe shows, so the test knows the pixels to expect: a window
// in the background colour with one filled rectangle, painted at every
// Expose.
#pragma once

constexpr int kProbeWidth = 120, kProbeHeight = 80;
constexpr unsigned long kProbeBackground = 0x3366CC;
constexpr int kProbeRectX = 10, kProbeRectY = 15, kProbeRectWidth = 40, kProbeRectHeight = 20;
constexpr unsigned long kProbeRectPixel = 0xFFCC00;
