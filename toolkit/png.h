// The toolkit's PNG writer: 8-bit truecolour images with the image data
// stored uncompressed (the pieces are in png_parts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` (rows top to bottom, 3 bytes per pixel, red first, stride
// 3 * width) as the bytes of an 8-bit truecolour PNG file.
std::string pv_encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb);

// Writes that PNG to `path`, creating missing parent directories, replacing
// a regular file there whole (pv_replace_file). False with a message in
// `err` when the file cannot be written or something else stands at the
// name.
bool pv_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& err);
