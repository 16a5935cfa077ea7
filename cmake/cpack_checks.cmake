# What a Debian package needs of the build it is made from: a maintainer and
# the prefix /usr. Checked twice:
#   - when a build for the packages is configured (ELKARD_DEBIAN_PACKAGES, on
#     in the package preset), so that the package workflow without a
#     maintainer stops before anything is compiled: install.cmake includes
#     this file and calls elkard_check_debian_package();
#   - by cpack for each package generator (CPACK_PROJECT_CONFIG_FILE in
#     install.cmake), before any package is made from whatever build.

#   elkard_check_debian_package(<maintainer> <install prefix>)
function(elkard_check_debian_package maintainer prefix)
  # Whoever publishes the packages, as Debian spells a contact. Set when
  # configuring, since the changelog is signed with it.
  if(NOT maintainer MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<> ]+>$")
    message(FATAL_ERROR
      "A Debian package needs a maintainer, \"Name <address>\" of whoever publishes it; "
      "got \"${maintainer}\". Configure with "
      "-DELKARD_PACKAGE_CONTACT=\"Name <address>\" (the package preset reads the "
      "environment variable ELKARD_PACKAGE_CONTACT).")
  endif()
  # The library and its pkg-config file belong in the multiarch directory,
  # which GNUInstallDirs gives only for the prefix /usr.
  if(NOT prefix MATCHES "^/usr/?$")
    message(FATAL_ERROR
      "The Debian packages are built from a build configured for the prefix /usr "
      "(cmake --workflow --preset package, or -DCMAKE_INSTALL_PREFIX=/usr); this one has "
      "${prefix}.")
  endif()
endfunction()

# Read by cpack (where no project is defined) for a .deb.
if(NOT DEFINED PROJECT_NAME AND CPACK_GENERATOR STREQUAL "DEB")
  elkard_check_debian_package("${CPACK_DEBIAN_PACKAGE_MAINTAINER}" "${CPACK_ELKARD_INSTALL_PREFIX}")
  # Each package's description holds its own summary line.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
  # The packages of an earlier build, whose version may differ, go: the
  # directory holds this build's packages only, all of which
  # "dpkg -i build/package/*.deb" installs.
  file(GLOB earlier "${CPACK_PACKAGE_DIRECTORY}/elkard_*.deb"
    "${CPACK_PACKAGE_DIRECTORY}/libelkard-ephem-dev_*.deb")
  if(earlier)
    file(REMOVE ${earlier})
  endif()
endif()
# Likewise for the Windows ZIP: the directory holds this build's only.
if(NOT DEFINED PROJECT_NAME AND CPACK_GENERATOR STREQUAL "ZIP")
  file(GLOB earlier "${CPACK_PACKAGE_DIRECTORY}/elkard-*-win64.zip")
  if(earlier)
    file(REMOVE ${earlier})
  endif()
endif()
