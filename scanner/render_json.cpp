#include "render_json.h"

#include <nlohmann/json.hpp>

#include "deleted_files.h"
#include "fd_share.h"
#include "quorvel.h"
#include "utf8_text.h"

namespace {

// Fields keep the order they are written in, so documents diff and read well.
using Json = nlohmann::ordered_json;

// A limit of 0 stands for none (unlimited or unreadable).
Json limit_value(int limit) { return limit > 0 ? Json(limit) : Json(nullptr); }

// Every field a report gives of one process. New fields go here, and the
// names already here never change: scripts depend on them.
void put_row_fields(const Proc& p, bool trend, Json& row) {
  row["pid"] = p.pid;
  row["comm"] = utf8_text(p.comm);
  row["fds"] = p.fds;
  row["soft_limit"] = limit_value(p.limit);
  row["hard_limit"] = limit_value(p.hard_limit);
  const long percent = fd_percent(p);
  row["percent"] = percent >= 0 ? Json(percent) : Json(nullptr);
  row["warning"] = percent >= kWarnPercent;
  if (trend) row["previous"] = p.prev >= 0 ? Json(p.prev) : Json(nullptr);
}

// With "--types": kind to count, null when the descriptors were unreadable.
void put_kinds(const Scan& scan, int i, Json& row) {
  if (static_cast<size_t>(i) >= scan.kinds.size()) return;
  const RowKinds& k = scan.kinds[static_cast<size_t>(i)];
  if (!k.readable) {
    row["types"] = nullptr;
    return;
  }
  Json types = Json::object();
  for (const auto& kind : k.counts) types[kind.first] = kind.second;
  row["types"] = std::move(types);
}

// With "-o": the fields of the chosen columns that rows do not always have.
void put_column_fields(const Scan& scan, int i, bool trend, Json& row) {
  const ColumnRow view = column_row(scan.columns, scan.rows, i, trend);
  for (const Column* c : scan.columns.list) {
    if (!c->json) continue;
    const ColumnValue v = c->value(view);
    if (v.kind == ColumnValue::kText)
      row[c->json] = utf8_text(v.text);
    else if (v.kind == ColumnValue::kInteger)
      row[c->json] = v.integer;
    else
      row[c->json] = nullptr;
  }
}

Json count_value(long long count) { return count >= 0 ? Json(count) : Json(nullptr); }

// Names are valid UTF-8 by now; "replace" also keeps dump from throwing.
std::string line(const Json& value) {
  return escape_json_controls(value.dump(-1, ' ', false, Json::error_handler_t::replace)) + "\n";
}

}  // namespace

std::string render_json(const Scan& scan, int shown, bool trend) {
  Json doc;
  doc["schema"] = 1;
  doc["time"] = scan.time;
  doc["processes"] = scan.rows.size();
  doc["unreadable"] = scan.unreadable;
  doc["files_allocated"] = count_value(scan.files_allocated);
  doc["files_max"] = count_value(scan.files_max);
  Json rows = Json::array();
  for (int i = 0; i < shown; ++i) {
    Json row = Json::object();
    put_row_fields(scan.rows[static_cast<size_t>(i)], trend, row);
    put_kinds(scan, i, row);
    put_column_fields(scan, i, trend, row);
    rows.push_back(std::move(row));
  }
  doc["rows"] = std::move(rows);
  return line(doc);
}

std::string render_ndjson(const Scan& scan, int shown, bool trend) {
  std::string out;
  // One object for every line: each row sets the same fields again, which
  // spares building the object anew.
  Json row;
  row["time"] = scan.time;
  for (int i = 0; i < shown; ++i) {
    put_row_fields(scan.rows[static_cast<size_t>(i)], trend, row);
    put_kinds(scan, i, row);
    put_column_fields(scan, i, trend, row);
    out += line(row);
  }
  return out;
}

std::string render_groups_json(const Scan& scan, const std::vector<Group>& groups, int shown,
                               const char* key, bool one_line_each) {
  Json list = Json::array();
  std::string out;
  for (int i = 0; i < shown; ++i) {
    const Group& g = groups[static_cast<size_t>(i)];
    Json group;
    if (one_line_each) group["time"] = scan.time;
    group[key] = utf8_text(g.name);
    group["processes"] = g.processes;
    group["fds"] = g.fds;
    if (one_line_each)
      out += line(group);
    else
      list.push_back(std::move(group));
  }
  if (one_line_each) return out;
  Json doc;
  doc["schema"] = 1;
  doc["time"] = scan.time;
  doc["processes"] = scan.rows.size();
  doc["unreadable"] = scan.unreadable;
  doc["group_by"] = key;
  doc["groups"] = std::move(list);
  return line(doc);
}

// Outside strings a document is ASCII, so every such byte or pair is inside
// one.
std::string escape_json_controls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0x7F) {
      out += "\\u007f";
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += fmt("\\u%04x", next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(utf8_text(text)); }

// A report of many items: one document with `head`'s fields, the items
// under `key` and `tail`'s fields, or each item on a line of its own after
// `head`'s fields.
std::string per_item(const Json& head, const char* key, std::vector<Json>& items, const Json& tail,
                     bool one_line_each) {
  if (one_line_each) {
    std::string out;
    for (Json& item : items) {
      Json row = head;
      for (auto& field : item.items()) row[field.key()] = std::move(field.value());
      out += line(row);
    }
    return out;
  }
  Json doc;
  doc["schema"] = 1;
  for (const auto& field : head.items()) doc[field.key()] = field.value();
  doc[key] = Json(std::move(items));
  for (const auto& field : tail.items()) doc[field.key()] = field.value();
  return line(doc);
}

Json process_head(const std::string& time, int pid) {
  Json head;
  head["time"] = time;
  head["pid"] = pid;
  return head;
}

}  // namespace

std::string render_fds_json(const std::string& time, int pid, const std::vector<FdEntry>& entries,
                            const SocketTable* sockets, bool one_line_each) {
  std::vector<Json> items;
  for (const FdEntry& e : entries) {
    const FdDetail d = describe_fd(e, sockets);
    Json item;
    item["fd"] = e.fd;
    item["kind"] = d.kind;
    item["target"] = utf8_text(d.target);
    if (d.key != d.kind) item["state"] = d.key.substr(d.key.find(':') + 1);
    if (e.type == FileType::kRegular) item["size"] = e.size;
    items.push_back(std::move(item));
  }
  return per_item(process_head(time, pid), "fds", items, Json::object(), one_line_each);
}

std::string render_summary_json(const std::string& time, int pid, const std::vector<SummaryLine>& lines,
                                bool one_line_each) {
  std::vector<Json> items;
  for (const SummaryLine& l : lines) {
    Json item;
    item["count"] = l.count;
    item["kind"] = l.key;
    item["target"] = text_or_null(l.group);
    items.push_back(std::move(item));
  }
  return per_item(process_head(time, pid), "summary", items, Json::object(), one_line_each);
}

std::string render_deleted_json(const std::string& time, const std::vector<DeletedFile>& files,
                                const DeletedTotal& total, bool one_line_each) {
  std::vector<Json> items;
  for (const DeletedFile& f : files) {
    Json item;
    item["pid"] = f.pid;
    item["comm"] = utf8_text(f.comm);
    item["fd"] = f.fd;
    item["size"] = f.size;
    item["path"] = utf8_text(f.path);
    items.push_back(std::move(item));
  }
  Json head, tail;
  head["time"] = time;
  tail["files"] = total.files;
  tail["bytes"] = total.bytes;
  return per_item(head, "deleted", items, tail, one_line_each);
}
