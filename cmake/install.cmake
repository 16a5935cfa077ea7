# Installation and packaging.
#
# `cmake --install` lays out, in two components that are also the two
# Debian packages:
#   tool (package elkard)
#     bin/elkard                                  the tool
#     share/man/man1/elkard.1.gz                  its manual page
#     share/doc/elkard/copyright, changelog.gz    the licence, the changes
#   dev (package libelkard-ephem-dev)
#     <libdir>/libelkard-ephem.a                  the ephemeris library
#     include/elkard/ephem/*.hpp                  its headers, included as <ephem/...>
#                                                 (not ephem/internal/, the library's own)
#     <libdir>/cmake/elkard/                      CMake package: find_package(elkard) -> elkard::ephem
#     <libdir>/pkgconfig/elkard-ephem.pc          the same library for pkg-config
#     share/doc/libelkard-ephem-dev/copyright, changelog.gz
# <libdir> is GNUInstallDirs' CMAKE_INSTALL_LIBDIR: lib, lib64, or the
# multiarch directory (lib/x86_64-linux-gnu) for the prefix /usr on Debian;
# the package preset configures that prefix. The headers sit in a directory
# named after the project, so that the generic name ephem/ does not take a
# place in /usr/include. The CMake package finds the other files by relative
# paths; the pkg-config file names the prefix it is installed under (see
# there).
#
# A Windows build is packaged as a ZIP to be unpacked anywhere (cpack, the
# default generator there), laid out for a user rather than for a prefix, in
# one folder elkard-<version>-win64:
#   elkard.exe, README.txt, LICENSE.txt         the tool and its documents
#   example/elkard.dat                          the example database
#   ephem/lib/..., ephem/include/ephem/...      the library, as above
#
# Only the library is exported; the tool's own code (elkard_app) is an
# implementation detail of the binary.

option(ELKARD_INSTALL "Generate install and packaging rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT ELKARD_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)
# The version the packages, the ZIP and the installed documents name:
# ELKARD_BUILD_VERSION.
include("${PROJECT_SOURCE_DIR}/cmake/build_version.cmake")

if(WIN32)
  set(elkard_bindir .)
  set(elkard_libdir ephem/lib)
  set(elkard_includedir ephem/include)
else()
  set(elkard_bindir "${CMAKE_INSTALL_BINDIR}")
  set(elkard_libdir "${CMAKE_INSTALL_LIBDIR}")
  set(elkard_includedir "${CMAKE_INSTALL_INCLUDEDIR}/elkard")
endif()
set(ELKARD_CMAKE_PACKAGE_DIR "${elkard_libdir}/cmake/elkard")
# Whoever publishes a package sets this to "Name <address>" (the package
# preset takes it from the environment variable of the same name). There is
# no default: a .deb is not made without it.
set(ELKARD_PACKAGE_CONTACT "" CACHE STRING
  "Maintainer recorded in the .deb packages: \"Name <address>\" of whoever publishes them")
# A build for the packages (the package preset) checks at once what they
# need, rather than at the end, when cpack would refuse them.
option(ELKARD_DEBIAN_PACKAGES "Configure the build the Debian packages are made from" OFF)
if(ELKARD_DEBIAN_PACKAGES)
  include("${PROJECT_SOURCE_DIR}/cmake/cpack_checks.cmake")
  elkard_check_debian_package("${ELKARD_PACKAGE_CONTACT}" "${CMAKE_INSTALL_PREFIX}")
endif()

# The installed archive carries the project's name; the target keeps its own.
set_target_properties(ephem PROPERTIES
  OUTPUT_NAME elkard-ephem
  EXPORT_NAME ephem)

# --- the tool and its manual page -------------------------------------------

install(TARGETS elkard
  RUNTIME DESTINATION ${elkard_bindir} COMPONENT tool)

if(NOT WIN32)
  # Text installed compressed (gzip -9n: no name or time stamp in the header,
  # so the package is reproducible). Without gzip the file is installed as it
  # is; man reads both.
  find_program(ELKARD_GZIP gzip)
  # Sets <out> to the file to install for <source>: <name>.gz in the build
  # tree, made by the target elkard_<name>.
  function(elkard_compressed source name out)
    if(ELKARD_GZIP)
      set(compressed "${PROJECT_BINARY_DIR}/${name}.gz")
      add_custom_command(
        OUTPUT "${compressed}"
        COMMAND "${ELKARD_GZIP}" -9n -c "${source}" > "${compressed}"
        DEPENDS "${source}"
        COMMENT "Compressing ${name}")
      string(REPLACE "." "_" target "elkard_${name}")
      add_custom_target(${target} ALL DEPENDS "${compressed}")
      set(${out} "${compressed}" PARENT_SCOPE)
    else()
      set(${out} "${source}" PARENT_SCOPE)
    endif()
  endfunction()
  elkard_build_man_page("${PROJECT_SOURCE_DIR}/docs/elkard.1" "${PROJECT_BINARY_DIR}/elkard.1")
  elkard_compressed("${PROJECT_BINARY_DIR}/elkard.1" elkard.1 elkard_man_page)
  install(FILES "${elkard_man_page}"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
endif()

# --- the licence and the changes ---------------------------------------------

set(elkard_license "${PROJECT_SOURCE_DIR}/LICENSE")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${elkard_license}")
file(READ "${elkard_license}" elkard_license_text)
if(WIN32)
  # Text files as Windows keeps them, with CR LF line ends. README.txt is
  # made from README.md (cmake/readme_txt.cmake).
  set(elkard_readme_txt "${PROJECT_BINARY_DIR}/README.txt")
  add_custom_command(
    OUTPUT "${elkard_readme_txt}"
    COMMAND "${CMAKE_COMMAND}" -DREADME=${PROJECT_SOURCE_DIR}/README.md
      -DTEMPLATE=${PROJECT_SOURCE_DIR}/docs/README.txt.in
      -DOUTPUT=${elkard_readme_txt} -DVERSION=${ELKARD_BUILD_VERSION}
      -P "${PROJECT_SOURCE_DIR}/cmake/readme_txt.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/README.txt.in"
      "${PROJECT_SOURCE_DIR}/cmake/readme_txt.cmake"
    COMMENT "Writing README.txt for Windows users")
  add_custom_target(elkard_readme_txt ALL DEPENDS "${elkard_readme_txt}")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/LICENSE.txt" CONTENT "${elkard_license_text}"
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${elkard_readme_txt}" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    DESTINATION . COMPONENT tool)
  install(FILES "${PROJECT_SOURCE_DIR}/examples/elkard.dat" DESTINATION example COMPONENT tool)
else()
  # Debian keeps the licence as share/doc/<package>/copyright, in its
  # machine-readable form (MIT is "Expat" there), and the changes as
  # changelog.gz; each package has its own copy of both.
  string(REGEX REPLACE "\n+$" "" elkard_license_body "${elkard_license_text}")
  string(REGEX REPLACE "\n\n" "\n.\n" elkard_license_body "${elkard_license_body}")
  string(REGEX REPLACE "\n" "\n " elkard_license_body " ${elkard_license_body}")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: elkard
Comment: elkard @ELKARD_BUILD_VERSION@, the tool and its ephemeris library.

Files: *
Copyright: 2026 The elkard developers
License: Expat
@elkard_license_body@
")
  include("${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake")
  if(ELKARD_PACKAGE_CONTACT)
    set(elkard_changelog_signer "${ELKARD_PACKAGE_CONTACT}")
  else()
    set(elkard_changelog_signer "The elkard developers")
  endif()
  # A build of unreleased changes has an entry of its own, which says so.
  set(elkard_changelog_unreleased "")
  if(ELKARD_BUILD_UNRELEASED)
    if(ELKARD_BUILD_COMMIT STREQUAL "")
      elkard_format_epoch("${ELKARD_BUILD_EPOCH}" "%Y-%m-%d" elkard_build_date)
      set(elkard_build_what "as of ${elkard_build_date}")
    else()
      set(elkard_build_what "git commit ${ELKARD_BUILD_COMMIT}")
    endif()
    set(elkard_changelog_unreleased UNRELEASED "${ELKARD_BUILD_VERSION}" "${ELKARD_BUILD_EPOCH}"
      "Not a release: the changes since ${PROJECT_VERSION} so far (${elkard_build_what}).")
  endif()
  foreach(package IN ITEMS elkard libelkard-ephem-dev)
    if(package STREQUAL "elkard")
      set(component tool)
    else()
      set(component dev)
    endif()
    set(doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}")
    elkard_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md"
      "${PROJECT_BINARY_DIR}/changelog/${package}" ${package} "${elkard_changelog_signer}"
      ${elkard_changelog_unreleased})
    elkard_compressed("${PROJECT_BINARY_DIR}/changelog/${package}" changelog_${package}
      elkard_changelog)
    install(FILES "${PROJECT_BINARY_DIR}/copyright" DESTINATION ${doc_dir} COMPONENT ${component})
    if(ELKARD_GZIP)
      set(changelog_name changelog.gz)
    else()
      set(changelog_name changelog)
    endif()
    install(FILES "${elkard_changelog}" DESTINATION ${doc_dir} COMPONENT ${component}
      RENAME ${changelog_name})
  endforeach()
endif()

# --- the library, its headers and its CMake package -------------------------

install(TARGETS ephem
  EXPORT elkardTargets
  ARCHIVE DESTINATION ${elkard_libdir} COMPONENT dev
  INCLUDES DESTINATION ${elkard_includedir})
# The headers of ephem/ itself; ephem/internal/ is the library's own.
get_target_property(elkard_ephem_headers ephem ELKARD_INSTALLED_HEADERS)
install(FILES ${elkard_ephem_headers}
  DESTINATION ${elkard_includedir}/ephem COMPONENT dev)

install(EXPORT elkardTargets
  NAMESPACE elkard::
  FILE elkardTargets.cmake
  DESTINATION ${ELKARD_CMAKE_PACKAGE_DIR} COMPONENT dev)

configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/elkardConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/elkardConfig.cmake"
  INSTALL_DESTINATION ${ELKARD_CMAKE_PACKAGE_DIR})
# 1.x releases keep the library's interface; a new major version may not.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/elkardConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/elkardConfig.cmake"
  "${PROJECT_BINARY_DIR}/elkardConfigVersion.cmake"
  DESTINATION ${ELKARD_CMAKE_PACKAGE_DIR} COMPONENT dev)

# pkg-config. On Windows the ZIP is unpacked anywhere, so the .pc file finds
# its prefix from where it lies (${pcfiledir}) and is written here. Elsewhere
# it names the prefix it is installed under, so that pkg-config prints plain
# paths (-I/usr/include/elkard, not a path through ..): it is written at
# install time (cmake/install_pkg_config.cmake), with the install's
# CMAKE_INSTALL_PREFIX (cmake --install --prefix) into DESTDIR, if one is set.
if(WIN32)
  function(elkard_relocatable_pc_file out)
    file(RELATIVE_PATH to_prefix "/prefix/${elkard_libdir}/pkgconfig" "/prefix")
    string(REGEX REPLACE "/$" "" prefix "\${pcfiledir}/${to_prefix}")
    set(LIBDIR "\${prefix}/${elkard_libdir}")
    set(INCLUDEDIR "\${prefix}/${elkard_includedir}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/elkard-ephem.pc.in" "${out}" @ONLY)
  endfunction()
  elkard_relocatable_pc_file("${PROJECT_BINARY_DIR}/pkgconfig/elkard-ephem.pc")
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/elkard-ephem.pc"
    DESTINATION "${elkard_libdir}/pkgconfig" COMPONENT dev)
else()
  install(CODE "
    set(ELKARD_PC_TEMPLATE [[${PROJECT_SOURCE_DIR}/cmake/elkard-ephem.pc.in]])
    set(ELKARD_PC_LIBDIR [[${elkard_libdir}]])
    set(ELKARD_PC_INCLUDEDIR [[${elkard_includedir}]])
    set(ELKARD_VERSION [[${PROJECT_VERSION}]])" COMPONENT dev)
  install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/install_pkg_config.cmake" COMPONENT dev)
endif()

# A stripped install (cpack, cmake --install --strip) also drops what Debian's
# packages leave out: the compiler's .comment and .note sections, and the
# static library's debugging sections, with its members' time stamps zeroed.
if(NOT WIN32 AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${elkard_bindir}/elkard\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT tool)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND [[${CMAKE_STRIP}]] --strip-debug --remove-section=.comment
        --remove-section=.note --enable-deterministic-archives
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${elkard_libdir}/$<TARGET_FILE_NAME:ephem>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT dev)
endif()

# --- packages: Debian's .deb (cpack -G DEB), Windows' ZIP ---------------------

set(CPACK_PACKAGE_NAME elkard)
set(CPACK_PACKAGE_VERSION "${ELKARD_BUILD_VERSION}")
set(CPACK_PACKAGE_VENDOR "The elkard developers")
set(CPACK_PACKAGE_CONTACT "${ELKARD_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES TRUE)
# Checks made when a package is built (a .deb needs a maintainer and the
# prefix /usr; checked at configure too, see ELKARD_DEBIAN_PACKAGES), with
# what cpack needs to know for them.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_checks.cmake")
set(CPACK_ELKARD_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

set(CPACK_COMPONENTS_ALL tool dev)
set(CPACK_COMPONENT_TOOL_DISPLAY_NAME "elkard, the tool")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "the ephemeris library for C++ programs")

# Debian: one package per component, each with its own description (first
# line the summary; lines kept under 80 columns).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ELKARD_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME elkard)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION science)
# Depends: derived from the libraries the binary links (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
"asteroid orbit database to sky-chart catalogue converter
elkard reads an asteroid orbit database (elkard.dat, one 267-character
record per asteroid) from the current directory and writes the asteroid
catalogue of a sky-chart program (asteroid.cat, one 135-character line per
asteroid). It can stop after a given number of records and keep only the
asteroids whose solar elongation, at the epoch of their orbital elements,
reaches a given angle.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libelkard-ephem-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
"ephemeris library of elkard (C++20, static)
The ephemeris library the elkard tool is built on: the Earth's position
from a series, reference-frame conversion, Kepler's equation, and the
geocentric position, solar elongation and phase angle of a body on an
elliptic orbit. Pure functions, no input or output.
.
This package holds the static library, its headers (included as
<ephem/...>, from /usr/include/elkard), a CMake package (find_package(elkard),
target elkard::ephem) and a pkg-config file (elkard-ephem).")

# Windows: elkard-<version>-win64.zip, everything in one folder of that name.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
endif()

include(CPack)
