// Atoms: numbered names, kept for the life of the process across closes.
#include "x11_win32_impl.h"

#include <cstdlib>
#include <cstring>

namespace x11_win32 {

std::map<std::string, Atom> g_atoms;
std::map<Atom, std::string> g_atom_names;
Atom g_next_atom = 100;

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

Atom XInternAtom(Display*, const char* atom_name, Bool only_if_exists) {
  LayerLock lock(g_mu);
  const std::string name = atom_name ? atom_name : "";
  auto it = g_atoms.find(name);
  if (it != g_atoms.end()) return it->second;
  if (only_if_exists) return None;
  const Atom atom = g_next_atom++;
  g_atoms[name] = atom;
  g_atom_names[atom] = name;
  return atom;
}

char* XGetAtomName(Display*, Atom atom) {
  LayerLock lock(g_mu);
  auto it = g_atom_names.find(atom);
  if (it == g_atom_names.end()) return nullptr;
  // The caller releases it with XFree, so it comes from the C allocator.
  char* copy = static_cast<char*>(std::malloc(it->second.size() + 1));
  if (copy) std::memcpy(copy, it->second.c_str(), it->second.size() + 1);
  return copy;
}

}  // extern "C"
