// libbpf, opened by the runs that "--trace" alone: linked in, it would be
// loaded at every start of the program, "--version" and "--check" too.
#pragma once

#include <bpf/libbpf.h>

#include <string>

// The library's functions the tracer and its skeleton call, under their
// own names.
struct BpfLibrary {
  // The skeleton bpftool writes (fd_trace.skel.h) calls these five.
  decltype(&::bpf_object__open_skeleton) bpf_object__open_skeleton;
  decltype(&::bpf_object__load_skeleton) bpf_object__load_skeleton;
  decltype(&::bpf_object__attach_skeleton) bpf_object__attach_skeleton;
  decltype(&::bpf_object__detach_skeleton) bpf_object__detach_skeleton;
  decltype(&::bpf_object__destroy_skeleton) bpf_object__destroy_skeleton;
  decltype(&::libbpf_set_print) libbpf_set_print;
  decltype(&::bpf_map__fd) bpf_map__fd;
  decltype(&::bpf_map__lookup_elem) bpf_map__lookup_elem;
  decltype(&::ring_buffer__new) ring_buffer__new;
  decltype(&::ring_buffer__poll) ring_buffer__poll;
  decltype(&::ring_buffer__consume) ring_buffer__consume;
  decltype(&::ring_buffer__free) ring_buffer__free;
};

// Filled by load_libbpf, used only after it succeeded.
extern BpfLibrary g_libbpf;

// Opens the library and finds all of g_libbpf; false with the reason in
// `error`.
bool load_libbpf(std::string& error);
