// The toolkit's PNG writer: 8-bit truecolour images with the image data
// stored uncompressed (the pieces are in png_parts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `rgb` (rows top to bottom, 3 bytes per pixel, red first, stride
// 3 * width) as an 8-bit truecolour PNG, creating missing parent
// directories. False with a message in `err` when the file cannot be
// created or not every byte reached it.
bool pv_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& err);
