# Install step (install(SCRIPT) in install.cmake): writes elkard-ephem.pc for
# the prefix being installed to and installs it. The ELKARD_PC_* variables
# are set by the install(CODE) just before.
#
# The prefix is the one the files will be found under: CMAKE_INSTALL_PREFIX,
# with any DESTDIR left out (the .deb is staged that way, under /usr). CPack's
# archives are staged under a prefix in its own work directory instead and are
# unpacked anywhere, so there the prefix is found from the .pc file's own
# location.
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  string(REGEX REPLACE "/$" "" prefix "\${pcfiledir}/${ELKARD_PC_TO_PREFIX}")
else()
  set(prefix "${CMAKE_INSTALL_PREFIX}")
endif()

foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${ELKARD_PC_${kind}}")
    set(${kind} "${ELKARD_PC_${kind}}")
  else()
    set(${kind} "\${prefix}/${ELKARD_PC_${kind}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${ELKARD_PC_LIBDIR}")
  set(destination "${ELKARD_PC_LIBDIR}/pkgconfig")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${ELKARD_PC_LIBDIR}/pkgconfig")
endif()

set(PROJECT_VERSION "${ELKARD_VERSION}")
configure_file("${ELKARD_PC_TEMPLATE}" "${ELKARD_PC_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${ELKARD_PC_OUTPUT}")
