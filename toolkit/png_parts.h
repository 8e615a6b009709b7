// The pieces the PNG writer is built from, each usable on its own so the
// tests can check them against known values. Only the screenshot code and
// the tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pv_png {

// CRC-32 as PNG chunks use it (reflected polynomial 0xEDB88320, all ones in,
// complement out), bit by bit. Continues a previous result: crc32(b, m,
// crc32(a, n)) is the CRC of a followed by b.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0);

// Adler-32 of zlib streams (RFC 1950).
uint32_t adler32(const uint8_t* data, size_t n);

// Appends one chunk to `png`: big-endian data length, the four type bytes,
// the data and the CRC of type and data.
void append_chunk(std::string& png, const char* type, const uint8_t* data, size_t n);

// Each row of 3 * width bytes behind a filter-type byte 0 (no filter).
std::vector<uint8_t> filter_rows(int width, int height, const std::vector<uint8_t>& rgb);

// A zlib stream that stores `raw` uncompressed: header 78 01, stored deflate
// blocks of at most 65535 bytes (the last one marked final; empty input
// still gets one empty final block) and the Adler-32 of `raw`.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw);

}  // namespace pv_png
