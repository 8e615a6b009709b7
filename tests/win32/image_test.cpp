// Client-side images: the record XCreateImage makes, single pixels, and
// images put into and read back from back buffers.
#include "win32_test.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An image over new memory from the C allocator, as XDestroyImage wants.
XImage* make_image(unsigned depth, unsigned width, unsigned height, int bytes_per_line = 0,
                   int bitmap_pad = 0) {
  // An explicit row length wins. Otherwise depth 1 rounds its bits up to whole bytes, so 10 pixels
  // take 2, and deeper images take 4 bytes per pixel. XCreateImage gets the original argument, 0
  // included, so this sum must agree with the layout it works out itself.
  const size_t row = bytes_per_line ? static_cast<size_t>(bytes_per_line)
                     : depth < 2    ? (width + 7) / 8
                                    : size_t{width} * 4;
  // Zeroed memory lets tests rely on unset pixels reading as 0. The extra byte keeps the request
  // above zero even for an empty image.
  char* data = static_cast<char*>(std::calloc(row * height + 1, 1));
  return XCreateImage(nullptr, nullptr, depth, ZPixmap, 0, data, width, height, bitmap_pad,
                      bytes_per_line);
}

uint32_t raw(const XImage* image, int x, int y) {
  uint32_t value;
  // Reads the stored bytes directly, because XGetPixel drops the top byte. This holds only for
  // images of 4 bytes per pixel, and x and y are not checked.
  std::memcpy(&value, image->data + y * image->bytes_per_line + x * 4, 4);
  return value;
}

TEST(ImageRecord, CreateFillsTheLayoutFromDepthAndWidth) {
  struct Case {
    unsigned depth, width;
    int bitmap_pad, bytes_per_line;
    int want_pad, want_bytes_per_line, want_bits_per_pixel;
  } cases[] = {
      {32, 10, 0, 0, 32, 40, 32}, {24, 3, 8, 0, 8, 12, 32}, {1, 10, 0, 0, 32, 2, 1},
      {1, 16, 0, 0, 32, 2, 1},    {1, 17, 0, 8, 32, 8, 1},  {32, 2, 0, 12, 32, 12, 32},
  };
  // A pad or row length of 0 asks for the default: a pad of 32 and the smallest row that holds the
  // width. Given values are kept, so 17 one-bit pixels, which need 3 bytes, keep their row of 8.
  // Depth 24 still uses 32 bits per pixel, so 3 pixels take 12 bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " width " << c.width);
    char* data = static_cast<char*>(std::malloc(64));
    XImage* image = XCreateImage(nullptr, nullptr, c.depth, XYPixmap, 3, data, c.width, 2,
                                 c.bitmap_pad, c.bytes_per_line);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, static_cast<int>(c.width));
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->xoffset, 3);
    EXPECT_EQ(image->format, XYPixmap) << "kept, not interpreted";
    EXPECT_EQ(image->data, data) << "the caller's memory";
    EXPECT_EQ(image->byte_order, LSBFirst);
    EXPECT_EQ(image->bitmap_unit, 32);
    EXPECT_EQ(image->bitmap_bit_order, LSBFirst);
    EXPECT_EQ(image->bitmap_pad, c.want_pad);
    EXPECT_EQ(image->depth, static_cast<int>(c.depth));
    EXPECT_EQ(image->bytes_per_line, c.want_bytes_per_line);
    EXPECT_EQ(image->bits_per_pixel, c.want_bits_per_pixel);
    EXPECT_EQ(image->red_mask, 0xFF0000u);
    EXPECT_EQ(image->green_mask, 0x00FF00u);
    EXPECT_EQ(image->blue_mask, 0x0000FFu);
    EXPECT_EQ(image->obdata, nullptr);
    // The function table stays empty, so pixels must be read through XGetPixel and not through
    // image->f.
    EXPECT_EQ(image->f.get_pixel, nullptr);
    EXPECT_EQ(XDestroyImage(image), 1);
  }
  EXPECT_EQ(XDestroyImage(nullptr), 0);
}

TEST(ImageRecord, PixelsKeepTheirTopByteUntilRead) {
  XImage* image = make_image(32, 3, 2);
  ASSERT_EQ(XPutPixel(image, 2, 1, 0xFF123456), 1);
  EXPECT_EQ(raw(image, 2, 1), 0xFF123456u) << "stored unmasked";
  EXPECT_EQ(XGetPixel(image, 2, 1), 0x123456u) << "read without the top byte";
  EXPECT_EQ(raw(image, 1, 1), 0u);
  // One step past each edge of the 3 by 2 image. A refused read returns 0, which looks the same as
  // a black pixel, so only XPutPixel's result tells a caller that the position was bad.
  for (auto [x, y] : {std::pair<int, int>{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_EQ(XPutPixel(image, x, y, 1), 0);
    EXPECT_EQ(XGetPixel(image, x, y), 0u);
  }
  XDestroyImage(image);
  EXPECT_EQ(XGetPixel(nullptr, 0, 0), 0u);
  EXPECT_EQ(XPutPixel(nullptr, 0, 0, 1), 0);
  // Has a size but no memory behind it. It lives on the stack, so it must not be handed to
  // XDestroyImage.
  XImage empty = {};
  empty.width = empty.height = 4;
  empty.bits_per_pixel = 32;
  EXPECT_EQ(XPutPixel(&empty, 0, 0, 1), 0) << "no data";
  EXPECT_EQ(XGetPixel(&empty, 0, 0), 0u);
}

TEST(ImageRecord, DepthOnePixelsAreBitsLeastSignificantFirst) {
  XImage* image = make_image(1, 10, 2, 3);  // a padded row of 3 bytes
  EXPECT_EQ(XPutPixel(image, 0, 0, 1), 1);
  EXPECT_EQ(XPutPixel(image, 9, 1, 0xFFFFFF), 1) << "any non-zero pixel sets the bit";
  EXPECT_EQ(XPutPixel(image, 3, 1, 7), 1);
  EXPECT_EQ(static_cast<unsigned char>(image->data[0]), 0x01);
  // Row 1 starts at byte 3 because of the padded rows. Pixel (3, 1) is bit 3 of that byte, 0x08,
  // and pixel (9, 1) is bit 1 of the next, 0x02.
  EXPECT_EQ(static_cast<unsigned char>(image->data[3]), 0x08);
  EXPECT_EQ(static_cast<unsigned char>(image->data[4]), 0x02);
  EXPECT_EQ(XGetPixel(image, 9, 1), 1u);
  EXPECT_EQ(XGetPixel(image, 8, 1), 0u);
  EXPECT_EQ(XPutPixel(image, 3, 1, 0), 1);
  EXPECT_EQ(static_cast<unsigned char>(image->data[3]), 0x00) << "0 clears it";
  // Bit 10 exists in the 3-byte row, but the limit is the width of 10, not the padding.
  EXPECT_EQ(XPutPixel(image, 10, 0, 1), 0);
  XDestroyImage(image);
}

// Moves images between client memory and a white 6 by 4 window. Tests put a numbered image, whose
// pixel values name their own row and column, and compare dump's text picture, so a misplaced
// pixel shows where it came from.
class TransferTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    w_ = window(6, 4, kWhite);
  }
  // A width by height image whose pixel (x, y) is 0x10 * (y + 1) + x + 1
  // with `top` in its top byte.
  XImage* numbered(unsigned width, unsigned height, uint32_t top = 0) {
    // The high digit is the row and the low digit the column, both from 1, so (4, 3) holds 0x45.
    // The digits stay separate only up to 15 columns. The caller must destroy the image.
    XImage* image = make_image(32, width, height);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y), top | (0x10 * (y + 1) + x + 1));
    return image;
  }
  // Every pixel of the window: "." for white, else the pixel in hex.
  Art dump() {
    Art rows(4);
    const std::vector<unsigned long> all = pixels(w_, 0, 0, 6, 4);
    for (size_t i = 0; i < all.size(); ++i) {
      char cell[16];
      std::snprintf(cell, sizeof cell, all[i] == kWhite ? " ." : " %lx", all[i]);
      // The pixels come row by row, so index 8 belongs to row 8 / 6 = 1.
      rows[i / 6] += cell;
    }
    return rows;
  }
  Window w_ = 0;
};

TEST_F(TransferTest, PutWritesOnlyInsideTheBuffer) {
  XImage* image = numbered(3, 2);
  // Image row 0 falls above the window, and row 1 lands in window row 0 from column 4. Its third
  // pixel, 0x23, would be in column 6 and is dropped.
  ASSERT_EQ(XPutImage(dpy(), w_, gc(), image, 0, 0, 4, -1, 3, 2), 1);
  EXPECT_EQ(dump(), (Art{
                        " . . . . 21 22",
                        " . . . . . .",
                        " . . . . . .",
                        " . . . . . .",
                    }));
  ASSERT_EQ(XPutImage(dpy(), w_, gc(), image, 0, 0, -2, 3, 3, 2), 1);
  EXPECT_EQ(dump()[3], " 13 . . . . .");
  XDestroyImage(image);
}

TEST_F(TransferTest, PutBeyondTheImageWritesZero) {
  XImage* image = numbered(2, 2);
  // From (1, -1), 3 by 3: only (1, 0) and (1, 1) of the image exist.
  ASSERT_EQ(XPutImage(dpy(), w_, nullptr, image, 1, -1, 0, 0, 3, 3), 1);
  // Window column 0 takes image column 1, and window row 0 takes the absent image row -1. Hence
  // 0x12 and 0x22 appear one row down, and the rest of the 3 by 3 area is overwritten with 0
  // instead of staying white.
  EXPECT_EQ(dump(), (Art{
                        " 0 0 0 . . .",
                        " 12 0 0 . . .",
                        " 22 0 0 . . .",
                        " . . . . . .",
                    }));
  XDestroyImage(image);
}

TEST_F(TransferTest, OnlyTheLowBytesReachTheBuffer) {
  XImage* image = numbered(1, 1, 0xFF000000);
  ASSERT_EQ(XPutImage(dpy(), w_, gc(), image, 0, 0, 0, 0, 1, 1), 1);
  XImage* back = XGetImage(dpy(), w_, 0, 0, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(raw(back, 0, 0), 0x11u) << "unclipped";
  XDestroyImage(back);

  GC clipped = XCreateGC(dpy(), w_, 0, nullptr);
  // Covers the whole window, so the clip hides nothing but still sends the put down the clipped
  // path.
  XRectangle all = {0, 0, 6, 4};
  XSetClipRectangles(dpy(), clipped, 0, 0, &all, 1, Unsorted);
  ASSERT_EQ(XPutImage(dpy(), w_, clipped, image, 0, 0, 1, 0, 1, 1), 1);
  back = XGetImage(dpy(), w_, 1, 0, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  // Here the top byte is not pinned to 0 as in the unclipped case; it only must not be the 0xFF
  // from the image.
  EXPECT_EQ(raw(back, 0, 0) & 0xFFFFFF, 0x11u) << "clipped";
  EXPECT_NE(raw(back, 0, 0) & 0xFF000000, 0xFF000000u);
  XDestroyImage(back);
  XDestroyImage(image);
}

// Depth-1 images put their 0s and 1s, not the GC's colours.
TEST_F(TransferTest, DepthOneImagesPutTheirBitValues) {
  XImage* bits = make_image(1, 3, 1);
  XPutPixel(bits, 0, 0, 1);
  XPutPixel(bits, 2, 0, 1);
  // Red and green are set so that a put which used the GC's colours would show in the dump in
  // place of 1 and 0.
  GC g = ink(0xFF0000);
  XSetBackground(dpy(), g, 0x00FF00);
  ASSERT_EQ(XPutImage(dpy(), w_, g, bits, 0, 0, 0, 0, 3, 1), 1);
  EXPECT_EQ(dump()[0], " 1 0 1 . . .");
  XDestroyImage(bits);
}

TEST_F(TransferTest, PutIsClippedByRectanglesAndMasks) {
  XImage* image = numbered(6, 4);
  GC g = XCreateGC(dpy(), w_, 0, nullptr);
  XRectangle rects[] = {{0, 0, 2, 1}, {3, 2, 1, 2}};
  // With the origin at (1, 1) the rectangles open (1, 1), (2, 1) and (4, 3); the second one's
  // lower pixel falls below the window. The image itself does not move with the clip origin, so
  // each pixel keeps its own number.
  XSetClipRectangles(dpy(), g, 1, 1, rects, 2, Unsorted);
  ASSERT_EQ(XPutImage(dpy(), w_, g, image, 0, 0, 0, 0, 6, 4), 1);
  EXPECT_EQ(dump(), (Art{
                        " . . . . . .",
                        " . 22 23 . . .",
                        " . . . . . .",
                        " . . . . 45 .",
                    }));
  XSetClipRectangles(dpy(), g, 0, 0, nullptr, 0, Unsorted);
  XClearWindow(dpy(), w_);
  EXPECT_EQ(XPutImage(dpy(), w_, g, image, 0, 0, 0, 0, 6, 4), 1) << "an empty list";
  EXPECT_EQ(count(w_, kWhite), 24) << "wrote nothing";

  const unsigned char mask_bits[] = {0x21};  // pixels 0 and 5
  const Pixmap mask =
      XCreateBitmapFromData(dpy(), 1, reinterpret_cast<const char*>(mask_bits), 6, 1);
  XSetClipMask(dpy(), g, mask);
  // Moves the one-row mask to window row 2, where its set bits open columns 0 and 5. Pixels
  // outside the mask's area are blocked too, so the other rows stay white.
  XSetClipOrigin(dpy(), g, 0, 2);
  ASSERT_EQ(XPutImage(dpy(), w_, g, image, 0, 0, 0, 0, 6, 4), 1);
  EXPECT_EQ(dump(), (Art{
                        " . . . . . .",
                        " . . . . . .",
                        " 31 . . . . 36",
                        " . . . . . .",
                    }));
  XDestroyImage(image);
}

TEST_F(TransferTest, PutRefusesWhatItCannotUse) {
  XImage* image = numbered(1, 1);
  EXPECT_EQ(XPutImage(dpy(), 99, gc(), image, 0, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(XPutImage(dpy(), w_, gc(), nullptr, 0, 0, 0, 0, 1, 1), 0);
  // Unlike 99, this id did name a drawable, so the refusal shows that freeing really retires it.
  const Pixmap freed = XCreatePixmap(dpy(), 1, 2, 2, 32);
  XFreePixmap(dpy(), freed);
  EXPECT_EQ(XPutImage(dpy(), freed, gc(), image, 0, 0, 0, 0, 1, 1), 0);
  char* data = image->data;
  image->data = nullptr;
  EXPECT_EQ(XPutImage(dpy(), w_, gc(), image, 0, 0, 0, 0, 1, 1), 0);
  // The pointer goes back before the image is destroyed, since XDestroyImage frees the pixel
  // memory through it.
  image->data = data;
  XDestroyImage(image);
  EXPECT_EQ(count(w_, kWhite), 24);
}

// As Xlib: a rectangle reaching past the buffer is refused, not padded.
TEST_F(TransferTest, GetReadsOnlyRectanglesInsideTheBuffer) {
  XImage* image = numbered(6, 4);
  XPutImage(dpy(), w_, gc(), image, 0, 0, 0, 0, 6, 4);
  XDestroyImage(image);
  // The refusals are x starting at -1, columns 4 to 6 of a window that ends at 5, and a height of
  // 0. The read that succeeds ends exactly at the bottom edge, 2 + 2 = 4.
  EXPECT_EQ(XGetImage(dpy(), w_, -1, 2, 3, 2, AllPlanes, ZPixmap), nullptr);
  EXPECT_EQ(XGetImage(dpy(), w_, 4, 2, 3, 2, AllPlanes, ZPixmap), nullptr);
  EXPECT_EQ(XGetImage(dpy(), w_, 0, 0, 6, 0, AllPlanes, ZPixmap), nullptr);
  XImage* back = XGetImage(dpy(), w_, 0, 2, 3, 2, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->depth, 32);
  EXPECT_EQ(back->bits_per_pixel, 32);
  EXPECT_EQ(back->bytes_per_line, 12);
  EXPECT_EQ(back->bitmap_pad, 32);
  EXPECT_EQ(back->xoffset, 0);
  EXPECT_EQ(back->format, ZPixmap);
  std::vector<unsigned long> got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) got.push_back(XGetPixel(back, x, y));
  EXPECT_EQ(got, (std::vector<unsigned long>{0x31, 0x32, 0x33, 0x41, 0x42, 0x43}));
  XDestroyImage(back);
  EXPECT_EQ(XGetImage(dpy(), 99, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr);
}

// What a screenshot relies on: the window's pixels come back as drawn,
// whether or not they were ever presented.
TEST_F(TransferTest, GetAfterPutRoundTripsAWholeWindow) {
  const Window big = window(300, 200, kBlack);
  XImage* image = make_image(32, 300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      XPutPixel(image, x, y, static_cast<unsigned long>(x * 7 + y * 1031));
  ASSERT_EQ(XPutImage(dpy(), big, gc(), image, 0, 0, 0, 0, 300, 200), 1);
  XImage* back = XGetImage(dpy(), big, 0, 0, 300, 200, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) differ += XGetPixel(back, x, y) != XGetPixel(image, x, y);
  EXPECT_EQ(differ, 0);
  XDestroyImage(back);
  XDestroyImage(image);
}

}  // namespace
