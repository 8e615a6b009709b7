/*
 * Writes an RGB image as a PNG without compressing it. pv_write_png_rgb has filter_rows put a
 * filter byte before each row, zlib_stored wrap the outcome in a zlib stream, and write_chunk
 * frame that as the image data between the header and end chunks. The whole stream is built in
 * memory before the first byte is written, so a large image needs room for further copies of
 * itself.
 */
#include "png.h"

#include "csv_common.h"
#include "png_parts.h"
#include "platform.h"

namespace pv_png {

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc) {
  // Undoes the final complement of an earlier result, which is what lets calls be chained; a crc
  // of 0 becomes the all-ones start.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0u - 1 is all ones and 0u - 0 is zero, so the polynomial is applied only when the bit
    // shifted out was set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t n) {
  // 5552 bytes is the longest run after which the sums still fit 32 bits.
  uint32_t a = 1, b = 0;
  while (n > 0) {
    size_t run = std::min<size_t>(n, 5552);
    for (size_t i = 0; i < run; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    data += run;
    n -= run;
  }
  // Both sums are below 65521 here and fit 16 bits each; empty input gives 1.
  return b << 16 | a;
}

static void put_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool write_chunk(std::FILE* f, const char* type, const uint8_t* data, size_t n) {
  uint8_t head[8], tail[4];
  put_be32(head, static_cast<uint32_t>(n));
  std::copy(type, type + 4, head + 4);
  // The inner call covers the type and the outer one continues over the data; the length stays
  // outside the CRC.
  put_be32(tail, crc32(data, n, crc32(head + 4, 4)));
  return std::fwrite(head, 1, 8, f) == 8 && (n == 0 || std::fwrite(data, 1, n, f) == n) &&
         std::fwrite(tail, 1, 4, f) == 4;
}

std::vector<uint8_t> filter_rows(int width, int height, const std::vector<uint8_t>& rgb) {
  const size_t stride = 3 * static_cast<size_t>(width);
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // rgb must hold at least stride * height bytes, as nothing here checks the range.
    raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(stride * y),
               rgb.begin() + static_cast<std::ptrdiff_t>(stride * (y + 1)));
  }
  return raw;
}

std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  const size_t kBlock = 65535;
  std::vector<uint8_t> z = {0x78, 0x01};
  z.reserve(raw.size() + 5 * (raw.size() / kBlock + 1) + 6);
  size_t pos = 0;
  do {
    // 70000 bytes become a block of 65535 marked 0 and one of 4465 marked 1.
    const size_t len = std::min(kBlock, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00; also pads to the byte
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  uint8_t sum[4];
  put_be32(sum, adler32(raw.data(), raw.size()));
  z.insert(z.end(), sum, sum + 4);
  return z;
}

}  // namespace pv_png

bool pv_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& err) {
  pv_make_parent_dirs(path);
  std::FILE* f = pv_fopen(path, "wb");
  if (!f) {
    err = "cannot write screenshot " + path;
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};  // 8-bit RGB, no interlace
  pv_png::put_be32(ihdr, static_cast<uint32_t>(width));
  pv_png::put_be32(ihdr + 4, static_cast<uint32_t>(height));
  const std::vector<uint8_t> idat = pv_png::zlib_stored(pv_png::filter_rows(width, height, rgb));
  // A full disk shows up only here; a truncated file must not be reported
  // as a written screenshot.
  bool ok = std::fwrite(kSignature, 1, 8, f) == 8 &&
            pv_png::write_chunk(f, "IHDR", ihdr, sizeof ihdr) &&
            pv_png::write_chunk(f, "IDAT", idat.data(), idat.size()) &&
            pv_png::write_chunk(f, "IEND", nullptr, 0);
  // fclose comes first so that it runs after a failed write too; its own failure counts, since it
  // flushes what is still buffered.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) err = "cannot write screenshot " + path;
  return ok;
}
