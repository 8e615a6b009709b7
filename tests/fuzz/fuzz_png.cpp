// The PNG writer: the input's first two bytes choose the size (1 to 256
// pixels each way), the rest are the pixels, repeated as needed. Every file
// written must decode with libpng, a decoder of its own, to the same size
// and the same pixels.
#include <libpng16/png.h>  // by folder: the toolkit has a png.h of its own

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] + 1, height = data[1] + 1;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = size > 2 ? data[2 + i % (size - 2)] : static_cast<uint8_t>(i);

  static const std::string path = fuzz_workdir() + "/shot.png";
  std::string err;
  if (!pv_write_png_rgb(path, width, height, rgb, err)) abort();
  const std::string file = fuzz_read_file(path);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) abort();
  if (image.width != static_cast<png_uint_32>(width) ||
      image.height != static_cast<png_uint_32>(height))
    abort();
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) abort();
  if (back != rgb) abort();
  return 0;
}
