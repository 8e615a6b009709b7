#include "shared_library.h"

#include <dlfcn.h>

void* open_library(const char* soname, std::string& error) {
  // The library stays for the rest of the run: its functions are called
  // until the program ends.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) error = std::string("cannot load ") + soname + ": " + dlerror();
  return library;
}

void* library_symbol(void* library, const char* name, std::string& error) {
  dlerror();
  void* address = dlsym(library, name);
  if (!address) {
    const char* why = dlerror();
    error = why ? why : std::string("no ") + name + " in the library";
  }
  return address;
}
