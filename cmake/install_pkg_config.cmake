# Install step (install(SCRIPT) in install.cmake, not on Windows): writes
# elkard-ephem.pc for the prefix being installed to, straight to where it is
# installed. The ELKARD_PC_* variables are set by the install(CODE) just
# before.
#
# The prefix is CMAKE_INSTALL_PREFIX as this install has it (cmake --install
# --prefix overrides the configured one); the file goes under DESTDIR when
# one is set (a package is staged that way, under /usr), and is listed in the
# install manifest like every other installed file.
set(prefix "${CMAKE_INSTALL_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${ELKARD_PC_${kind}}")
    set(${kind} "${ELKARD_PC_${kind}}")
  else()
    set(${kind} "\${prefix}/${ELKARD_PC_${kind}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${ELKARD_PC_LIBDIR}")
  set(pc_file "$ENV{DESTDIR}${ELKARD_PC_LIBDIR}/pkgconfig/elkard-ephem.pc")
else()
  set(pc_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ELKARD_PC_LIBDIR}/pkgconfig/elkard-ephem.pc")
endif()

set(PROJECT_VERSION "${ELKARD_VERSION}")
file(READ "${ELKARD_PC_TEMPLATE}" template)
string(CONFIGURE "${template}" content @ONLY)
message(STATUS "Installing: ${pc_file}")
file(WRITE "${pc_file}" "${content}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_file}")
