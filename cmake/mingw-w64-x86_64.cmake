# Cross build for 64-bit Windows with MinGW-w64, from a Linux machine:
#   cmake --preset windows        (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
#
# The -posix compilers give the C++ threads that GoogleTest needs. The tool
# and the tests are linked statically, so the .exe files need no MinGW DLLs
# beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ELKARD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ELKARD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ELKARD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ELKARD_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ELKARD_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ELKARD_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# No time in the PE header (the link's, or SOURCE_DATE_EPOCH): one commit
# gives one elkard.exe, byte for byte.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Libraries and headers come from the MinGW tree only; programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ELKARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
