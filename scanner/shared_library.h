// Libraries that only some runs need, opened by those runs: a library
// linked in is loaded and relocated at every start of the program, and a
// console run lasts a few milliseconds.
#pragma once

#include <string>

// Opens the library by its SONAME; nullptr with the reason in `error`.
void* open_library(const char* soname, std::string& error);

// The address of `name` in the library; nullptr with the reason in `error`.
void* library_symbol(void* library, const char* name, std::string& error);

// Points `f` at the library's function `name`, of the type the library's
// header gives it; false with the reason in `error`.
template <class F>
bool find_function(void* library, const char* name, F*& f, std::string& error) {
  f = reinterpret_cast<F*>(library_symbol(library, name, error));
  return f != nullptr;
}
