// Reads a PNG back through an independent decoder: Python's zlib, driven by
// png_decode.py next to this header (the target defines PV_PNG_DECODE_PY).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct DecodedPng {
  bool ok = false;
  std::string error;  // the decoder's reason when !ok
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom, red first
};

inline DecodedPng decode_png(const std::string& path) {
  DecodedPng d;
  std::string command = "/usr/bin/python3 '" PV_PNG_DECODE_PY "' '" + path + "' 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) {
    d.error = "cannot run " + command;
    return d;
  }
  std::string out;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  size_t eol = out.find('\n');
  if (status != 0 || eol == std::string::npos ||
      std::sscanf(out.c_str(), "%d %d", &d.width, &d.height) != 2) {
    d.error = out.empty() ? "decoder failed" : out;
    return d;
  }
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = eol + 1; i + 1 < out.size() && out[i] != '\n'; i += 2)
    d.rgb.push_back(static_cast<unsigned char>(nibble(out[i]) << 4 | nibble(out[i + 1])));
  d.ok = true;
  return d;
}
