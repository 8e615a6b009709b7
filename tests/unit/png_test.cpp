// The PNG writer: its checksums against known values, the exact bytes of a
// small file, the split into stored blocks, and a round trip through an
// independent decoder (Python's zlib).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "png_decode.h"
#include "png_parts.h"
#include "png.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A pixel buffer whose bytes differ from their neighbours and from row to
// row, so any shifted or dropped byte shows.
Bytes pattern(int width, int height) {
  Bytes rgb(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 131 + i / 7);
  return rgb;
}

uint32_t be32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct StoredBlocks {
  std::vector<size_t> lengths;
  Bytes payload;  // the blocks' data, concatenated
};

// Walks a zlib stream of stored deflate blocks: header 78 01, blocks whose
// NLEN complements LEN and only the last of which is final, then the
// Adler-32 of the payload, and nothing after it.
StoredBlocks parse_stored(const Bytes& z) {
  StoredBlocks s;
  EXPECT_GE(z.size(), 2u + 5u + 4u);
  if (z.size() < 11) return s;
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0x01);
  size_t pos = 2;
  bool final = false;
  while (!final && pos + 5 <= z.size()) {
    EXPECT_LE(z[pos], 1) << "block header at " << pos;
    final = z[pos] == 1;
    size_t len = z[pos + 1] | z[pos + 2] << 8;
    size_t nlen = z[pos + 3] | z[pos + 4] << 8;
    EXPECT_EQ(len ^ 0xFFFF, nlen) << "block at " << pos;
    pos += 5;
    if (pos + len > z.size()) break;
    s.lengths.push_back(len);
    s.payload.insert(s.payload.end(), z.begin() + static_cast<std::ptrdiff_t>(pos),
                     z.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  }
  EXPECT_TRUE(final) << "no final block";
  EXPECT_EQ(pos + 4, z.size()) << "the Adler-32 must end the stream";
  if (pos + 4 == z.size()) {
    EXPECT_EQ(be32(z, pos), pv_png::adler32(s.payload.data(), s.payload.size()));
  }
  return s;
}

TEST(PngChecksums, Crc32MatchesKnownValues) {
  struct Case {
    std::string data;
    uint32_t crc;
  } cases[] = {
      {"", 0},
      {"123456789", 0xCBF43926},  // the standard check value
      {"IEND", 0xAE426082},  // every PNG ends with these four bytes
      {std::string(1000000, '\xff'), 0x13FBDA0D},
  };
  for (const Case& c : cases) {
    Bytes b = bytes_of(c.data);
    EXPECT_EQ(pv_png::crc32(b.data(), b.size()), c.crc) << c.data.size() << " bytes";
  }
  const uint8_t* digits = reinterpret_cast<const uint8_t*>("123456789");
  EXPECT_EQ(pv_png::crc32(digits + 4, 5, pv_png::crc32(digits, 4)), 0xCBF43926u)
      << "a CRC continued over a second piece";
}

TEST(PngChecksums, Adler32MatchesKnownValues) {
  struct Case {
    std::string data;
    uint32_t adler;
  } cases[] = {
      {"", 1},
      {"Wikipedia", 0x11E60398},
      {std::string("\x00\xff\xff\xff", 4), 0x05FE02FE},  // the one row of a white pixel
      {std::string(1000000, '\xff'), 0x3843E1BE},  // the sums wrap modulo 65521 many times
  };
  for (const Case& c : cases) {
    Bytes b = bytes_of(c.data);
    EXPECT_EQ(pv_png::adler32(b.data(), b.size()), c.adler) << c.data.size() << " bytes";
  }
}

TEST(PngChunk, HasLengthTypeDataAndTheCrcOfTypeAndData) {
  std::string png;
  const uint8_t abc[] = {'a', 'b', 'c'};
  pv_png::append_chunk(png, "tEXt", abc, 3);
  pv_png::append_chunk(png, "IEND", nullptr, 0);
  const Bytes got = bytes_of(png);
  const Bytes want = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 'b', 'c', 0xFC, 0x85, 0x9B, 0x88,
                      0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(got, want);
}

TEST(PngFile, OneWhitePixelIsTheExpected72Bytes) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(pv_write_png_rgb(dir / "white.png", 1, 1, {255, 255, 255}, err)) << err;
  const Bytes want = {
      0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,  // signature
      0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0,  // 1 x 1, 8-bit RGB
      0x90, 0x77, 0x53, 0xDE,  // CRC of IHDR
      0, 0, 0, 15, 'I', 'D', 'A', 'T',
      0x78, 0x01,  // zlib header
      0x01, 0x04, 0x00, 0xFB, 0xFF,  // final stored block, LEN 4, NLEN
      0x00, 0xFF, 0xFF, 0xFF,  // filter byte and the pixel
      0x05, 0xFE, 0x02, 0xFE,  // Adler-32 of those four bytes
      0x49, 0x66, 0x6E, 0x2B,  // CRC of IDAT
      0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82,
  };
  ASSERT_EQ(want.size(), 72u);
  std::optional<std::string> got = read_file(dir / "white.png");
  ASSERT_TRUE(got);
  EXPECT_EQ(bytes_of(*got), want);
}

TEST(PngStoredBlocks, EmptyAndOneOverAFullBlock) {
  struct Case {
    size_t size;
    std::vector<size_t> lengths;
  } cases[] = {
      {0, {0}},  // still one final block, or the stream would be invalid
      {65536, {65535, 1}},
  };
  for (const Case& c : cases) {
    Bytes raw = pattern(1, 1);
    raw.resize(c.size, 0x5A);
    StoredBlocks s = parse_stored(pv_png::zlib_stored(raw));
    EXPECT_EQ(s.lengths, c.lengths) << c.size << " bytes";
    EXPECT_EQ(s.payload, raw) << c.size << " bytes";
  }
}

// Sizes whose filtered data, (3 * width + 1) * height bytes, is tiny, exactly
// one or two full blocks, or the window's own size with a short last block.
TEST(PngFile, BlocksAndAnIndependentDecoderAgreeWithThePixels) {
  struct Case {
    int width, height;
    size_t full_blocks, last_block;
  } cases[] = {
      {1, 1, 0, 4},
      {5, 3, 0, 48},
      {28, 771, 0, 65535},
      {428, 102, 1, 65535},
      {760, 560, 19, 1277360 - 19 * 65535},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::string path = dir / (std::to_string(c.width) + ".png");
    const Bytes rgb = pattern(c.width, c.height);
    std::string err;
    ASSERT_TRUE(pv_write_png_rgb(path, c.width, c.height, rgb, err)) << err;

    std::optional<std::string> file = read_file(path);
    ASSERT_TRUE(file);
    const Bytes png = bytes_of(*file);
    const size_t filtered = (3 * static_cast<size_t>(c.width) + 1) * c.height;
    const size_t blocks = c.full_blocks + 1;
    ASSERT_EQ(png.size(), filtered + 5 * blocks + 63);
    ASSERT_EQ(std::memcmp(png.data() + 37, "IDAT", 4), 0);
    const size_t idat = be32(png, 33);
    const auto data = png.begin() + 41;
    StoredBlocks s = parse_stored(Bytes(data, data + static_cast<std::ptrdiff_t>(idat)));
    std::vector<size_t> lengths(c.full_blocks, 65535);
    lengths.push_back(c.last_block);
    EXPECT_EQ(s.lengths, lengths);

    DecodedPng d = decode_png(path);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_TRUE(d.rgb == rgb) << "decoded pixels differ";
  }
}

TEST(PngFile, CreatesParentDirectoriesAndReplacesAnOldFile) {
  TempDir dir;
  const std::string path = dir / "shots/deep/a.png";
  std::string err;
  ASSERT_TRUE(pv_write_png_rgb(path, 4, 4, pattern(4, 4), err)) << err;
  ASSERT_TRUE(pv_write_png_rgb(path, 1, 1, {255, 255, 255}, err)) << err;
  EXPECT_EQ(std::filesystem::file_size(path), 72u) << "the larger first file is truncated";
  EXPECT_TRUE(decode_png(path).ok);
}

TEST(PngFile, FailuresAreReportedWithThePath) {
  TempDir dir;
  write_file(dir / "shots", "a file where the directory would be\n");
  const std::string path = dir / "shots/a.png";
  std::string err;
  EXPECT_FALSE(pv_write_png_rgb(path, 2, 2, pattern(2, 2), err));
  EXPECT_EQ(err, "cannot write screenshot " + path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
