#include "png.h"

#include "atomic_file.h"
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

void append_chunk(std::string& png, const char* type, const uint8_t* data, size_t n) {
  uint8_t head[8], tail[4];
  put_be32(head, static_cast<uint32_t>(n));
  std::copy(type, type + 4, head + 4);
  put_be32(tail, crc32(data, n, crc32(head + 4, 4)));
  png.append(reinterpret_cast<const char*>(head), 8);
  if (n > 0) png.append(reinterpret_cast<const char*>(data), n);
  png.append(reinterpret_cast<const char*>(tail), 4);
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

std::string pv_encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb) {
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
  uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};  // 8-bit RGB, no interlace
  pv_png::put_be32(ihdr, static_cast<uint32_t>(width));
  pv_png::put_be32(ihdr + 4, static_cast<uint32_t>(height));
  const std::vector<uint8_t> idat = pv_png::zlib_stored(pv_png::filter_rows(width, height, rgb));
  std::string png(kSignature, 8);
  png.reserve(idat.size() + 64);
  pv_png::append_chunk(png, "IHDR", ihdr, sizeof ihdr);
  pv_png::append_chunk(png, "IDAT", idat.data(), idat.size());
  pv_png::append_chunk(png, "IEND", nullptr, 0);
  return png;
}

bool pv_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& err) {
  pv_make_parent_dirs(path);
  // Replaced whole: a full disk or a killed run leaves the earlier
  // screenshot, and a FIFO, device or link at the name is refused, never
  // opened (a FIFO would block the window for good).
  std::string why;
  switch (pv_replace_file(path, pv_encode_png_rgb(width, height, rgb), 0644, why)) {
    case PvReplaced::kDone: return true;
    case PvReplaced::kRefused: err = "cannot write screenshot " + path + ": " + why; return false;
    case PvReplaced::kFailed: break;
  }
  err = "cannot write screenshot " + path;
  return false;
}
