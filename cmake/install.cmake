# Installation and packaging.
#
# `cmake --install` lays out:
#   bin/elkard                                  the tool
#   share/man/man1/elkard.1.gz                  its manual page
#   lib/libelkard-ephem.a                       the ephemeris library
#   include/ephem/*.hpp                         its headers (not ephem/internal/)
#   lib/cmake/elkard/                           CMake package: find_package(elkard) -> elkard::ephem
#   lib/pkgconfig/elkard-ephem.pc               the same library for pkg-config
#   share/doc/elkard/LICENSE, copyright         the licence, and Debian's copy of it
# The CMake package finds the other files by relative paths; the pkg-config
# file names the prefix it is installed under (see there).
#
# A Windows build is packaged as a ZIP to be unpacked anywhere (cpack, the
# default generator there), laid out for a user rather than for a prefix:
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

if(WIN32)
  set(elkard_bindir .)
  set(elkard_libdir ephem/lib)
  set(elkard_includedir ephem/include)
else()
  set(elkard_bindir "${CMAKE_INSTALL_BINDIR}")
  set(elkard_libdir "${CMAKE_INSTALL_LIBDIR}")
  set(elkard_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(ELKARD_CMAKE_PACKAGE_DIR "${elkard_libdir}/cmake/elkard")
# Whoever publishes a package sets this to "Name <address>"; the default names
# the authors and gives no address rather than one that reaches nobody.
set(ELKARD_PACKAGE_CONTACT "The elkard developers"
  CACHE STRING "Maintainer recorded in the .deb package: \"Name <address>\" of whoever publishes it")

# The installed archive carries the project's name; the target keeps its own.
set_target_properties(ephem PROPERTIES
  OUTPUT_NAME elkard-ephem
  EXPORT_NAME ephem)

# --- the tool and its manual page -------------------------------------------

install(TARGETS elkard
  RUNTIME DESTINATION ${elkard_bindir})

if(NOT WIN32)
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
endif()

# --- the licence -----------------------------------------------------------

# Debian wants the licence as share/doc/<package>/copyright; the same text is
# installed under its own name for everyone else.
set(elkard_license "${PROJECT_SOURCE_DIR}/LICENSE")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${elkard_license}")
file(READ "${elkard_license}" elkard_license_text)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/copyright" @ONLY CONTENT
"elkard @PROJECT_VERSION@, the tool and its ephemeris library.

All of elkard is under the MIT licence, also known as Expat:

@elkard_license_text@")
if(WIN32)
  # Text files as Windows keeps them, with CR LF line ends.
  file(READ "${PROJECT_SOURCE_DIR}/README.md" elkard_readme_text)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/README.txt" CONTENT "${elkard_readme_text}"
    @ONLY NEWLINE_STYLE CRLF)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/LICENSE.txt" CONTENT "${elkard_license_text}"
    @ONLY NEWLINE_STYLE CRLF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/README.md")
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/examples/elkard.dat" DESTINATION example)
else()
  install(FILES "${elkard_license}" "${PROJECT_BINARY_DIR}/copyright"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# --- the library, its headers and its CMake package -------------------------

install(TARGETS ephem
  EXPORT elkardTargets
  ARCHIVE DESTINATION ${elkard_libdir}
  INCLUDES DESTINATION ${elkard_includedir})
# The headers of ephem/ itself; ephem/internal/ is the library's own.
get_target_property(elkard_ephem_headers ephem ELKARD_INSTALLED_HEADERS)
install(FILES ${elkard_ephem_headers}
  DESTINATION ${elkard_includedir}/ephem)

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

# pkg-config: the .pc file is written when it is installed, with the prefix
# of that install (cmake --install --prefix, DESTDIR left out), so that
# pkg-config prints plain paths (-I/usr/include, not a path through ..).
file(RELATIVE_PATH elkard_pc_to_prefix
  "/prefix/${elkard_libdir}/pkgconfig" "/prefix")
install(CODE "
  set(ELKARD_PC_TEMPLATE [[${PROJECT_SOURCE_DIR}/cmake/elkard-ephem.pc.in]])
  set(ELKARD_PC_OUTPUT [[${PROJECT_BINARY_DIR}/pkgconfig/elkard-ephem.pc]])
  set(ELKARD_PC_LIBDIR [[${elkard_libdir}]])
  set(ELKARD_PC_INCLUDEDIR [[${elkard_includedir}]])
  set(ELKARD_PC_TO_PREFIX [[${elkard_pc_to_prefix}]])
  set(ELKARD_VERSION [[${PROJECT_VERSION}]])")
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/install_pkg_config.cmake")

# --- packages: Debian's .deb (cpack -G DEB), Windows' ZIP ---------------------

set(CPACK_PACKAGE_NAME elkard)
set(CPACK_PACKAGE_VENDOR "The elkard developers")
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

# Windows: elkard-<version>-win64.zip with elkard.exe at its top.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

include(CPack)
