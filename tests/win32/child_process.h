// Starting win32_child.exe, the helper program built beside the tests, and
// other programs beside them whose output a test reads.
#pragma once

#include <windows.h>

#include <string>

struct Child {
  DWORD pid = 0;
  HANDLE process = nullptr;  // for whoever takes it, the registry included
  HANDLE watch = nullptr;    // the test's own handle, to wait on and read
  HANDLE input = nullptr;    // write end of the child's standard input
};

// Starts the helper with `args` ("exit 3", "hold 0"); its standard input is
// a pipe that ends when `end_input` is called or the test goes away.
Child start_child(const std::string& args);
void end_input(Child& child);
// Waits (bounded) for the child to end and returns its exit code, or -1.
long wait_child(const Child& child);
// Closes the test's own handles; `process` is left to whoever was given it.
void release_child(Child& child);
// Runs the helper with `args` to its end and returns its standard output.
std::string child_output(const std::string& args);

// A program started with its standard output a pipe that the test reads.
struct ProgramRun {
  HANDLE process = nullptr;
  HANDLE output = nullptr;  // the pipe's read end
  std::string out;  // read and not yet taken as a line; all of it after the end
  long code = -1;
};
// Starts `program`, a file beside the tests, with `args`.
ProgramRun start_program(const wchar_t* program, const std::string& args);
// The next line of the output, without its newline; false at its end.
bool read_line(ProgramRun& run, std::string& line);
// Reads the rest of the output, waits (bounded) for the end and returns the
// exit code, or -1.
long finish_program(ProgramRun& run);
// Runs `program` with `args` to its end: its whole output and exit code.
ProgramRun program_output(const wchar_t* program, const std::string& args);
