/*
 * Fills one process-wide table of libbpf function pointers at run time: the library is opened by
 * name, then each function is looked up by its symbol and stored in the member of the same name.
 */
#include "bpf_library.h"

#include "shared_library.h"

// Static storage makes every pointer null until a lookup stores it.
BpfLibrary g_libbpf;

bool load_libbpf(std::string& error) {
  // QUORVEL_LIBBPF_SONAME: the library the build was configured with.
  void* library = open_library(QUORVEL_LIBBPF_SONAME, error);
  BpfLibrary& l = g_libbpf;
  // The chain stops at the first failure, a null library included, so later lookups don't run and
  // members found earlier stay set.
  return library && find_function(library, "bpf_object__open_skeleton", l.bpf_object__open_skeleton, error) &&
         find_function(library, "bpf_object__load_skeleton", l.bpf_object__load_skeleton, error) &&
         find_function(library, "bpf_object__attach_skeleton", l.bpf_object__attach_skeleton, error) &&
         find_function(library, "bpf_object__detach_skeleton", l.bpf_object__detach_skeleton, error) &&
         find_function(library, "bpf_object__destroy_skeleton", l.bpf_object__destroy_skeleton, error) &&
         find_function(library, "libbpf_set_print", l.libbpf_set_print, error) &&
         find_function(library, "bpf_map__fd", l.bpf_map__fd, error) &&
         find_function(library, "bpf_map__lookup_elem", l.bpf_map__lookup_elem, error) &&
         find_function(library, "ring_buffer__new", l.ring_buffer__new, error) &&
         find_function(library, "ring_buffer__poll", l.ring_buffer__poll, error) &&
         find_function(library, "ring_buffer__consume", l.ring_buffer__consume, error) &&
         find_function(library, "ring_buffer__free", l.ring_buffer__free, error);
}
