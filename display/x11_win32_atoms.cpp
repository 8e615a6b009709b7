// Atoms: numbered names, kept for the life of the process across closes.
#include "x11_win32_impl.h"

#include <cstdlib>
#include <cstring>

using namespace x11_win32;

extern "C" {

Atom XInternAtom(Display*, const char* atom_name, Bool only_if_exists) {
  LayerLock lock(layer().mu);
  const std::string name = atom_name ? atom_name : "";
  auto it = layer().atoms.find(name);
  if (it != layer().atoms.end()) return it->second;
  if (only_if_exists) return None;
  const Atom atom = layer().next_atom++;
  layer().atoms[name] = atom;
  layer().atom_names[atom] = name;
  return atom;
}

char* XGetAtomName(Display*, Atom atom) {
  LayerLock lock(layer().mu);
  auto it = layer().atom_names.find(atom);
  if (it == layer().atom_names.end()) return nullptr;
  // The caller releases it with XFree, so it comes from the C allocator.
  char* copy = static_cast<char*>(std::malloc(it->second.size() + 1));
  if (copy) std::memcpy(copy, it->second.c_str(), it->second.size() + 1);
  return copy;
}

}  // extern "C"
