#include "caches.h"
#include "styles.h"

namespace xf {

// Bytes come off the end one at a time, without regard to character
// boundaries; each candidate is measured through the width cache.
std::string fit_text(const SStyle& style, const std::string& text, int max_width) {
  if (max_width <= 0) return "";
  auto width = [&](const std::string& s) { return text_width_cached(style.font, s); };
  if (width(text) <= max_width) return text;
  std::string s = text;
  if (max_width >= width("...")) {
    for (;; s.pop_back())
      if (s.empty() || width(s + "...") <= max_width) return s + "...";
  }
  for (;; s.pop_back())
    if (s.empty() || width(s) <= max_width) return s;
}

}  // namespace xf
