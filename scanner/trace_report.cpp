/*
 * Turns a TraceReport into a table, one JSON document or one JSON object per line. The renderers
 * keep the order of the sites they get, so order_sites has to run before them. Both JSON forms
 * build their sites and summary with the same helpers, which keeps their fields alike.
 */
#include "trace_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "printable.h"
#include "quorvel.h"
#include "render_json.h"
#include "utf8_text.h"

namespace {

using Json = nlohmann::ordered_json;

std::string frames_text(const std::vector<TraceFrame>& frames) {
  std::string text;
  for (const TraceFrame& f : frames) text += (text.empty() ? "" : " <- ") + frame_text(f);
  return text.empty() ? "?" : text;
}

std::string line(const Json& value) {
  // The replace handler swaps bytes that are not UTF-8 for U+FFFD, where the default one throws; a
  // site's kind gets here without passing through utf8_text.
  return escape_json_controls(value.dump(-1, ' ', false, Json::error_handler_t::replace)) + "\n";
}

Json site_json(const TraceSite& s) {
  Json frames = Json::array();
  for (const TraceFrame& f : s.frames) {
    Json frame;
    frame["function"] = f.function.empty() ? Json(nullptr) : Json(utf8_text(f.function));
    frame["offset"] = f.offset;
    frame["module"] = utf8_text(f.module);
    frame["file"] = f.file.empty() ? Json(nullptr) : Json(utf8_text(f.file));
    frame["line"] = f.line > 0 ? Json(f.line) : Json(nullptr);
    frames.push_back(std::move(frame));
  }
  Json site;
  site["count"] = s.count;
  site["kind"] = s.kind;
  site["frames"] = std::move(frames);
  return site;
}

void put_summary(const TraceReport& r, Json& doc) {
  // Starting as an object makes an empty count print as {} and not null.
  Json before = Json::object();
  for (const auto& [kind, n] : r.before) before[kind] = n;
  doc["before"] = std::move(before);
  doc["opened"] = r.opened;
  doc["closed"] = r.closed;
  doc["lost"] = r.lost;
  doc["ended"] = r.ended;
}

}  // namespace

std::string frame_text(const TraceFrame& f) {
  if (f.function.empty()) return printable(f.module) + fmt("+0x%llx", f.offset);
  if (f.file.empty()) return printable(f.function) + fmt("+0x%llx", f.offset);
  // No offset here: two calls on one source line read the same, and order_sites can merge them.
  return printable(f.function) + " (" + printable(f.file) + fmt(":%d)", f.line);
}

void order_sites(std::vector<TraceSite>& sites) {
  std::vector<std::pair<std::string, TraceSite>> keyed;
  // The key is complete before the site is moved, as std::move itself moves nothing.
  for (TraceSite& s : sites) keyed.emplace_back(s.kind + " " + frames_text(s.frames), std::move(s));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  sites.clear();
  for (auto& [key, s] : keyed) {
    // Sorting put equal keys side by side, so comparing with the last site kept is enough: counts
    // 2 and 3 under one key become 5, with the frames of the first.
    if (!sites.empty() && sites.back().kind + " " + frames_text(sites.back().frames) == key)
      sites.back().count += s.count;
    else
      sites.push_back(std::move(s));
  }
  // Counts are final only after merging; the stable sort leaves equal counts in text order.
  std::stable_sort(sites.begin(), sites.end(), [](const TraceSite& a, const TraceSite& b) { return a.count > b.count; });
}

std::string render_trace_table(const TraceReport& r) {
  std::string out;
  for (const TraceSite& s : r.sites) out += fmt("%d open   %-9s ", s.count, s.kind.c_str()) + frames_text(s.frames) + "\n";
  RowKinds before{true, r.before};
  std::string kinds = render_types_line(before);
  kinds = kinds.substr(kinds.find(": ") + 2);  // "3 file, 1 pipe\n" or "none\n"
  out += "before the trace: " + kinds;
  if (r.lost > 0) out += fmt("%llu events lost: the trace's buffer was full, so the counts are low\n", r.lost);
  if (r.ended) out += fmt("process %d ended during the trace\n", r.pid);
  out += fmt("%lld opened, %lld closed during the trace\n", r.opened, r.closed);
  return out;
}

std::string render_trace_json(const TraceReport& r) {
  Json doc;
  doc["pid"] = r.pid;
  Json sites = Json::array();
  for (const TraceSite& s : r.sites) sites.push_back(site_json(s));
  doc["sites"] = std::move(sites);
  put_summary(r, doc);
  return line(doc);
}

std::string render_trace_ndjson(const TraceReport& r) {
  std::string out;
  for (const TraceSite& s : r.sites) {
    Json site;
    site["pid"] = r.pid;
    // items() only refers to its object, so the fields need a variable that outlives the loop.
    const Json fields = site_json(s);
    for (const auto& [key, value] : fields.items()) site[key] = value;
    out += line(site);
  }
  Json summary;
  summary["pid"] = r.pid;
  put_summary(r, summary);
  // The summary is written even without sites, so there is at least one line.
  return out + line(summary);
}
