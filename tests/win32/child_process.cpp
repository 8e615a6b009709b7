/*
 * Runs the helper program that stands beside the test executable, with one standard stream of the
 * child joined to a pipe. Both ways of starting it build the pipe, spawn with the child's end and
 * then close their own copy of that end, so that the pipe breaks when the child is gone. A failed
 * start is not reported as an error: it shows as a null process handle.
 */
#include "child_process.h"

namespace {

std::wstring helper_command(const std::string& args) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  // Cuts after the last separator, so that C:\t\tests.exe leaves C:\t\. Without a separator, npos
  // + 1 wraps to 0 and the bare file name remains.
  path.resize(path.find_last_of(L"\\/") + 1);
  path += L"win32_child.exe";
  return L"\"" + path + L"\" " + std::wstring(args.begin(), args.end());
}

// A pipe whose `child_end` is inherited and whose other end is not.
void make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  CreatePipe(&read_end, &write_end, &inherit, 0);
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
}

PROCESS_INFORMATION spawn(const std::string& args, HANDLE input, HANDLE output) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = input;
  si.hStdOutput = output;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so this has to be a modifiable buffer.
  std::wstring command = helper_command(args);
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return {};
  CloseHandle(pi.hThread);
  return pi;
}

}  // namespace

Child start_child(const std::string& args) {
  Child child;
  HANDLE read_end = nullptr;
  make_pipe(read_end, child.input, true);
  const PROCESS_INFORMATION pi = spawn(args, read_end, GetStdHandle(STD_OUTPUT_HANDLE));
  CloseHandle(read_end);
  child.pid = pi.dwProcessId;
  child.process = pi.hProcess;
  // The exit code must stay readable after the registry has closed `process`, hence a second
  // handle that the test itself owns.
  if (child.process)
    DuplicateHandle(GetCurrentProcess(), child.process, GetCurrentProcess(), &child.watch, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  return child;
}

void end_input(Child& child) {
  if (child.input) CloseHandle(child.input);
  child.input = nullptr;
}

long wait_child(const Child& child) {
  if (!child.watch || WaitForSingleObject(child.watch, 30000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  return GetExitCodeProcess(child.watch, &code) ? static_cast<long>(code) : -1;
}

void release_child(Child& child) {
  end_input(child);
  if (child.watch) CloseHandle(child.watch);
  child = Child{};
}

std::string child_output(const std::string& args) {
  HANDLE read_end = nullptr, write_end = nullptr;
  make_pipe(read_end, write_end, false);
  const PROCESS_INFORMATION pi = spawn(args, GetStdHandle(STD_INPUT_HANDLE), write_end);
  CloseHandle(write_end);  // so the read ends when the child does
  std::string out;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
    out.append(buffer, got);
  CloseHandle(read_end);
  if (pi.hProcess) {
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
  }
  return out;
}
