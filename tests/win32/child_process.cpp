/*
 * Starts programs that lie in the test executable's own directory and ties them to the test by a
 * pipe. A helper child gets its standard input from the pipe, so the test decides when that input
 * ends; other runs write their standard output into it, to be read by line or as a whole. Both
 * ways go through make_pipe and spawn, after which the parent closes its copy of the child's end.
 * A start that fails leaves a null process, which the waits report as -1.
 */
#include "child_process.h"

namespace {

const wchar_t kHelper[] = L"win32_child.exe";

// The module's path is cut after its last separator and the program's name put there, in quotes so
// that spaces in the directory do not split it. The arguments are widened char by char, which
// suits plain ASCII.
std::wstring command_line(const wchar_t* program, const std::string& args) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path.resize(path.find_last_of(L"\\/") + 1);
  path += program;
  return L"\"" + path + L"\" " + std::wstring(args.begin(), args.end());
}

// A pipe whose `child_end` is inherited and whose other end is not.
void make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  CreatePipe(&read_end, &write_end, &inherit, 0);
  // Both ends start out inheritable. If the child also held the parent's end, closing the input
  // here would not end it for the child.
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
}

PROCESS_INFORMATION spawn(const wchar_t* program, const std::string& args, HANDLE input, HANDLE output) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = input;
  si.hStdOutput = output;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring command = command_line(program, args);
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
  const PROCESS_INFORMATION pi = spawn(kHelper, args, read_end, GetStdHandle(STD_OUTPUT_HANDLE));
  CloseHandle(read_end);
  child.pid = pi.dwProcessId;
  child.process = pi.hProcess;
  // A second handle stays valid when whoever took `process` closes that one.
  if (child.process)
    DuplicateHandle(GetCurrentProcess(), child.process, GetCurrentProcess(), &child.watch, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  return child;
}

void end_input(Child& child) {
  if (child.input) CloseHandle(child.input);
  // Cleared so that release_child can call this again after a test has.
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

std::string child_output(const std::string& args) { return program_output(kHelper, args).out; }

ProgramRun start_program(const wchar_t* program, const std::string& args) {
  ProgramRun run;
  HANDLE write_end = nullptr;
  make_pipe(run.output, write_end, false);
  run.process = spawn(program, args, GetStdHandle(STD_INPUT_HANDLE), write_end).hProcess;
  CloseHandle(write_end);  // so the read ends when the program does
  return run;
}

// Text beyond the first line feed stays in run.out for the next call. With "a\nb" the first call
// gives "a", the second returns false and leaves "b" there.
bool read_line(ProgramRun& run, std::string& line) {
  for (int i = 0; i < 1000000; ++i) {
    const size_t eol = run.out.find('\n');
    if (eol != std::string::npos) {
      line = run.out.substr(0, eol);
      run.out.erase(0, eol + 1);
      return true;
    }
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(run.output, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
    run.out.append(buffer, got);
  }
  return false;
}

// The output is drained before the wait, since a program blocked on a full pipe would not end.
long finish_program(ProgramRun& run) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(run.output, buffer, sizeof buffer, &got, nullptr) && got > 0) run.out.append(buffer, got);
  CloseHandle(run.output);
  run.output = nullptr;
  DWORD code = 0;
  const bool ended = run.process && WaitForSingleObject(run.process, 60000) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(run.process, &code);
  if (run.process) CloseHandle(run.process);
  run.process = nullptr;
  return ended ? static_cast<long>(code) : -1;
}

ProgramRun program_output(const wchar_t* program, const std::string& args) {
  ProgramRun run = start_program(program, args);
  run.code = finish_program(run);
  return run;
}
