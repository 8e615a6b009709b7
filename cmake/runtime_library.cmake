# Libraries that only some runs need are opened by those runs (dlopen), by
# the SONAME of the very library the build found: linked in, each would be
# loaded and relocated at every start of the program.
#
# quorvel_runtime_library(PREFIX NAME) takes lib<NAME>.so from what
# pkg_check_modules(PREFIX ...) found and sets PREFIX_SONAME and, where
# dpkg knows the file, PREFIX_PACKAGE: the Debian package that holds it,
# which the package then depends on (dpkg-shlibdeps sees only what is
# linked). Both are cached for the folders that use them.
function(quorvel_runtime_library prefix name)
  set(path "")
  foreach(library IN LISTS ${prefix}_LINK_LIBRARIES)
    if(library MATCHES "/lib${name}\\.so$")
      set(path ${library})
    endif()
  endforeach()
  if(NOT path)
    message(FATAL_ERROR "pkg-config gave no lib${name}.so among: ${${prefix}_LINK_LIBRARIES}")
  endif()
  execute_process(COMMAND ${CMAKE_READELF} -d ${path} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]")
    message(FATAL_ERROR "${path} has no SONAME that ${CMAKE_READELF} can read")
  endif()
  set(soname ${CMAKE_MATCH_1})
  set(${prefix}_SONAME ${soname} CACHE INTERNAL "the SONAME quorvel opens for lib${name}")

  # The file by that name is the run-time package's (the .so beside it is
  # the -dev package's); dpkg lists it either under /usr or, before the
  # merged /usr, where it really lies.
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(real ${dir}/${soname} REALPATH)
  set(package "")
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    foreach(file ${dir}/${soname} ${real})
      execute_process(COMMAND ${DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
      # "libfoo1:amd64: /usr/lib/x86_64-linux-gnu/libfoo.so.1"
      if(NOT failed AND owner MATCHES "^([^:, ]+)")
        set(package ${CMAKE_MATCH_1})
        break()
      endif()
    endforeach()
  endif()
  if(NOT package)
    message(STATUS "no Debian package holds ${dir}/${soname}: a package built here will not depend on it")
  endif()
  set(${prefix}_PACKAGE "${package}" CACHE INTERNAL "the Debian package of ${soname}")
endfunction()
