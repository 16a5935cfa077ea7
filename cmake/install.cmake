# Installation and packaging.
#
# `cmake --install` lays out:
#   bin/elkard                                  the tool
#   share/man/man1/elkard.1.gz                  its manual page
#   lib/libelkard-ephem.a                       the ephemeris library
#   include/ephem/*.hpp                         its headers
#   lib/cmake/elkard/                           CMake package: find_package(elkard) -> elkard::ephem
#   lib/pkgconfig/elkard-ephem.pc               the same library for pkg-config
# Every file refers to the others by relative paths, so the tree can be moved
# (and is, by CPack, which stages it under /usr for the .deb).
#
# Only the library is exported; the tool's own code (elkard_app) is an
# implementation detail of the binary.

option(ELKARD_INSTALL "Generate install and packaging rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT ELKARD_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(ELKARD_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/elkard")
set(ELKARD_PACKAGE_CONTACT
  "elkard maintainers <maintainers@users.noreply.c-seed-cdc7ef03.example>"
  CACHE STRING "Maintainer recorded in the .deb package")

# The installed archive carries the project's name; the target keeps its own.
set_target_properties(ephem PROPERTIES
  OUTPUT_NAME elkard-ephem
  EXPORT_NAME ephem)

# --- the tool and its manual page -------------------------------------------

install(TARGETS elkard
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed (gzip -9n: no name or time stamp in
# the header, so the package is reproducible). Without gzip the page is
# installed as it is; man reads both.
find_program(ELKARD_GZIP gzip)
set(elkard_man_source "${PROJECT_SOURCE_DIR}/docs/elkard.1")
if(ELKARD_GZIP)
  set(elkard_man_page "${PROJECT_BINARY_DIR}/elkard.1.gz")
  add_custom_command(
    OUTPUT "${elkard_man_page}"
    COMMAND "${ELKARD_GZIP}" -9n -c "${elkard_man_source}" > "${elkard_man_page}"
    DEPENDS "${elkard_man_source}"
    COMMENT "Compressing the manual page")
  add_custom_target(elkard_man ALL DEPENDS "${elkard_man_page}")
else()
  set(elkard_man_page "${elkard_man_source}")
endif()
install(FILES "${elkard_man_page}"
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# --- the library, its headers and its CMake package -------------------------

install(TARGETS ephem
  EXPORT elkardTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/ephem/"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ephem
  FILES_MATCHING PATTERN "*.hpp")

install(EXPORT elkardTargets
  NAMESPACE elkard::
  FILE elkardTargets.cmake
  DESTINATION ${ELKARD_CMAKE_PACKAGE_DIR})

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
  DESTINATION ${ELKARD_CMAKE_PACKAGE_DIR})

# pkg-config: the prefix is found from the .pc file's own location, so the
# same file is right under any prefix and inside the .deb.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(elkard_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH elkard_pc_to_prefix
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" elkard_pc_to_prefix "${elkard_pc_to_prefix}")
  set(elkard_pc_prefix "\${pcfiledir}/${elkard_pc_to_prefix}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(elkard_pc_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(elkard_pc_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(
  "${PROJECT_SOURCE_DIR}/cmake/elkard-ephem.pc.in"
  "${PROJECT_BINARY_DIR}/elkard-ephem.pc"
  @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/elkard-ephem.pc"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- Debian package (cpack -G DEB) ------------------------------------------

set(CPACK_PACKAGE_NAME elkard)
set(CPACK_PACKAGE_VENDOR "elkard maintainers")
set(CPACK_PACKAGE_CONTACT "${ELKARD_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "asteroid orbit database to sky-chart catalogue converter")
# Debian shows the description as it stands: lines kept under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
"elkard reads an asteroid orbit database (elkard.dat, one 267-character
record per asteroid) from the current directory and writes the asteroid
catalogue of a sky-chart program (asteroid.cat, one 135-character line per
asteroid). It can stop after a given number of records and keep only the
asteroids whose solar elongation, at the epoch of their orbital elements,
reaches a given angle.

The package also holds the ephemeris library the tool is built on (static
library, C++20 headers, CMake package and pkg-config file): the Earth's
position from a series, reference-frame conversion, Kepler's equation, and
the geocentric position, elongation and phase angle of a body on an
elliptic orbit.")
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ELKARD_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: derived from the libraries the binary links (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
