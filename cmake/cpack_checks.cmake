# Read by cpack for each package generator (CPACK_PROJECT_CONFIG_FILE in
# install.cmake), before any package is made.

if(CPACK_GENERATOR STREQUAL "DEB")
  # The maintainer: whoever publishes the packages, as Debian spells a
  # contact. Set when configuring, since the changelog is signed with it.
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<> ]+>$")
    message(FATAL_ERROR
      "A Debian package needs a maintainer, \"Name <address>\" of whoever publishes it; "
      "got \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\". Configure with "
      "-DELKARD_PACKAGE_CONTACT=\"Name <address>\" (the package preset reads the "
      "environment variable ELKARD_PACKAGE_CONTACT).")
  endif()
  # The library and its pkg-config file belong in the multiarch directory,
  # which GNUInstallDirs gives only for the prefix /usr.
  if(NOT CPACK_ELKARD_INSTALL_PREFIX MATCHES "^/usr/?$")
    message(FATAL_ERROR
      "The Debian packages are built from a build configured for the prefix /usr "
      "(cmake --workflow --preset package, or -DCMAKE_INSTALL_PREFIX=/usr); this one has "
      "${CPACK_ELKARD_INSTALL_PREFIX}.")
  endif()
  # Each package's description holds its own summary line.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
