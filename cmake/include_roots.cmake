# Include roots: what each part of the project may include.
#
# Headers are included from the top of the tree ("ephem/ephemeris.hpp",
# "app/catalogue_format.hpp"), but the top of the tree itself is on no
# product target's include path, since from there every folder could be
# included. Each target gets instead a directory of the build tree that holds
# only the headers it may use, under their usual prefix:
#   include_roots/ephem/ephem/           the library's installed headers:
#                                        for the library, the tool, consumers
#   include_roots/ephem_internal/ephem/  ephem/internal/: the library only
#   include_roots/app/app/               the tool's headers: the tool only
# so an ephem source that includes "app/driver.hpp" does not build, and the
# tool cannot reach the library's internal headers. The tests, benchmarks
# and fuzzers may include anything and have the top of the tree as well.

#   elkard_include_root(<root> <source dir> <prefix> <header>...)
# Makes <root>/<prefix>/<header> a symbolic link to <source dir>/<header> for
# each header (a path relative to <source dir>), and removes anything else
# from <root>/<prefix>. Where the file system has no symbolic links the
# header is copied, and an edit of it runs CMake again to copy it anew.
function(elkard_include_root root source_dir prefix)
  set(dir "${root}/${prefix}")
  set(wanted "")
  foreach(header IN LISTS ARGN)
    set(link "${dir}/${header}")
    list(APPEND wanted "${link}")
    get_filename_component(link_dir "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_dir}")
    file(CREATE_LINK "${source_dir}/${header}" "${link}" RESULT failed SYMBOLIC)
    if(failed)
      configure_file("${source_dir}/${header}" "${link}" COPYONLY)
    endif()
  endforeach()
  # A header that has moved away (from the installed ones to internal/, say)
  # must not stay reachable through an old link.
  file(GLOB_RECURSE present LIST_DIRECTORIES false "${dir}/*")
  foreach(entry IN LISTS present)
    if(NOT entry IN_LIST wanted)
      file(REMOVE "${entry}")
    endif()
  endforeach()
endfunction()
