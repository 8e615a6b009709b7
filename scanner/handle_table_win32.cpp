#include "handle_table.h"

#include <windows.h>
#include <winternl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>

#include "utf16.h"

namespace {

// The layouts of the two system information classes that list handles, as
// Windows documents them: the extended one (64) has room for process ids
// and handle values beyond 16 bits; the plain one (16) is what older
// systems and older Wine answer.
constexpr int kExtendedHandleInformation = 64;
constexpr int kHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr int kObjectTypeInformation = 2;

struct ExtendedEntry {
  PVOID object;
  ULONG_PTR pid;
  ULONG_PTR handle;
  ULONG granted_access;
  USHORT creator_back_trace_index;
  USHORT type_index;
  ULONG attributes;
  ULONG reserved;
};
struct ExtendedTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  ExtendedEntry entries[1];
};
struct PlainEntry {
  USHORT pid;
  USHORT creator_back_trace_index;
  UCHAR type_index;
  UCHAR attributes;
  USHORT handle;
  PVOID object;
  ULONG granted_access;
};
struct PlainTable {
  ULONG count;
  PlainEntry entries[1];
};

struct SystemHandle {
  DWORD pid;
  ULONG_PTR handle;
  USHORT type_index;
};

// One answer of the system for `info_class`, the buffer grown as it asks;
// bounded, since the table can grow between two asks.
bool query_system(int info_class, std::vector<char>& buf) {
  buf.resize(1 << 16);
  for (int attempt = 0; attempt < 16; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(info_class),
                                                     buf.data(), static_cast<ULONG>(buf.size()), &needed);
    if (status == 0) return true;
    if (status != kInfoLengthMismatch) return false;
    buf.resize(std::max<size_t>(buf.size() * 2, needed + 65536));
  }
  return false;
}

bool read_system_handles(std::vector<SystemHandle>& handles) {
  std::vector<char> buf;
  if (query_system(kExtendedHandleInformation, buf)) {
    const auto* table = reinterpret_cast<const ExtendedTable*>(buf.data());
    const size_t room = (buf.size() - offsetof(ExtendedTable, entries)) / sizeof(ExtendedEntry);
    const size_t n = std::min<size_t>(table->count, room);
    for (size_t i = 0; i < n; ++i)
      handles.push_back({static_cast<DWORD>(table->entries[i].pid), table->entries[i].handle,
                         table->entries[i].type_index});
    return true;
  }
  if (!query_system(kHandleInformation, buf)) return false;
  const auto* table = reinterpret_cast<const PlainTable*>(buf.data());
  const size_t room = (buf.size() - offsetof(PlainTable, entries)) / sizeof(PlainEntry);
  const size_t n = std::min<size_t>(table->count, room);
  for (size_t i = 0; i < n; ++i)
    handles.push_back({table->entries[i].pid, table->entries[i].handle, table->entries[i].type_index});
  return true;
}

// Every running process's id and executable name.
std::map<DWORD, std::string> process_names() {
  std::map<DWORD, std::string> names;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return names;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
    names[entry.th32ProcessID] = pv_narrow(entry.szExeFile);
  CloseHandle(snap);
  return names;
}

std::string system_error_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = n ? pv_narrow(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}

std::string object_type(HANDLE h) {
  alignas(8) char buf[1024];
  ULONG length = 0;
  if (NtQueryObject(h, static_cast<OBJECT_INFORMATION_CLASS>(kObjectTypeInformation), buf,
                    sizeof buf - sizeof(wchar_t), &length) != 0)
    return "";
  const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buf);
  if (!info->TypeName.Buffer) return "";
  return pv_narrow(std::wstring(info->TypeName.Buffer, info->TypeName.Length / sizeof(wchar_t)).c_str());
}

// A file handle's path, asked on a thread of its own: a name query on a
// synchronous pipe waits for the pipe's pending read, which may never end.
// Disk files alone are asked for their path; a query that has not answered
// in time is left to itself, with the handle it holds.
struct PathQuery {
  HANDLE file;
  wchar_t path[4096];
  DWORD length = 0;
};

DWORD WINAPI ask_path(void* arg) {
  auto* q = static_cast<PathQuery*>(arg);
  if (GetFileType(q->file) == FILE_TYPE_DISK)
    q->length = GetFinalPathNameByHandleW(q->file, q->path, 4096, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return 0;
}

constexpr DWORD kPathWaitMs = 200;

// False when the query did not answer in time: `file` then stays open.
bool file_path(HANDLE file, std::string& path) {
  auto* q = new PathQuery;
  q->file = file;
  HANDLE thread = CreateThread(nullptr, 0, ask_path, q, 0, nullptr);
  if (!thread) {
    delete q;
    return true;
  }
  if (WaitForSingleObject(thread, kPathWaitMs) != WAIT_OBJECT_0) {
    CloseHandle(thread);
    return false;  // q stays with the thread
  }
  CloseHandle(thread);
  if (q->length > 0 && q->length < 4096) {
    std::wstring w(q->path, q->length);
    if (w.compare(0, 4, L"\\\\?\\") == 0) w.erase(0, 4);
    path = pv_narrow(w.c_str());
  }
  delete q;
  return true;
}

}  // namespace

bool scan_handle_table(Scan& scan, std::string& error) {
  std::vector<SystemHandle> handles;
  if (!read_system_handles(handles)) {
    error = "the system's handle table cannot be read";
    return false;
  }
  std::map<DWORD, int> counts;
  for (const SystemHandle& h : handles) ++counts[h.pid];
  for (const auto& [pid, name] : process_names())
    if (pid != 0 && !counts.count(pid)) ++scan.unreadable;  // 0: the idle process holds none
  for (const auto& [pid, n] : counts) {
    Proc row;
    row.pid = static_cast<int>(pid);
    row.fds = n;
    scan.rows.push_back(row);
  }
  return true;
}

void read_handle_comm(Proc& row) {
  std::string name;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(row.pid));
  if (process) {
    wchar_t path[4096];
    DWORD length = 4096;
    if (QueryFullProcessImageNameW(process, 0, path, &length)) {
      std::wstring w(path, length);
      const size_t slash = w.find_last_of(L"\\/");
      name = pv_narrow(w.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str());
    }
    CloseHandle(process);
  }
  if (name.empty()) {
    const std::map<DWORD, std::string> names = process_names();
    const auto it = names.find(static_cast<DWORD>(row.pid));
    if (it != names.end()) name = it->second;
  }
  const size_t n = std::min(name.size(), sizeof row.comm - 1);
  name.copy(row.comm, n);
  row.comm[n] = '\0';
}

bool read_gui_objects(int pid, long long& gdi, long long& user) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  gdi = GetGuiResources(process, GR_GDIOBJECTS);
  user = GetGuiResources(process, GR_USEROBJECTS);
  CloseHandle(process);
  return true;
}

bool list_handles(int pid, std::vector<FdEntry>& entries, std::string& error) {
  std::vector<SystemHandle> handles;
  if (!read_system_handles(handles)) {
    error = "the system's handle table cannot be read";
    return false;
  }
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, static_cast<DWORD>(pid));
  if (!process) {
    error = system_error_text(GetLastError());
    return false;
  }
  std::map<USHORT, std::string> types;  // one look per type, as every handle of a type shares it
  bool ask_paths = true;
  for (const SystemHandle& h : handles) {
    if (h.pid != static_cast<DWORD>(pid)) continue;
    FdEntry e;
    e.fd = static_cast<int>(h.handle);
    HANDLE dup = nullptr;
    const bool duplicated = DuplicateHandle(process, reinterpret_cast<HANDLE>(h.handle), GetCurrentProcess(),
                                            &dup, 0, FALSE, DUPLICATE_SAME_ACCESS);
    std::string& type = types[h.type_index];
    if (type.empty() && duplicated) type = object_type(dup);
    e.kind = type.empty() ? "other" : type;
    bool close = duplicated;
    if (duplicated && ask_paths && e.kind == "File") close = ask_paths = file_path(dup, e.target);
    if (close) CloseHandle(dup);
    entries.push_back(e);
  }
  CloseHandle(process);
  std::sort(entries.begin(), entries.end(), [](const FdEntry& a, const FdEntry& b) { return a.fd < b.fd; });
  return true;
}
