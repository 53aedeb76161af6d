# Cross-compiles for 64-bit Windows with MinGW-w64 and runs the results under
# Wine. The -posix compilers are the ones whose libstdc++ has std::thread and
# std::mutex; the plain ones use the win32 thread model and lack them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_prefix}-windres)

# Libraries, headers and packages come from the MinGW sysroot only, never
# from the host's /usr. A Qt built for Windows (scripts/qt-mingw.sh) is named
# through CMAKE_PREFIX_PATH; it is a root of its own, or find_package would
# look for it only inside the sysroot.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_prefix} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest_discover_tests run the Windows programs through Wine.
find_program(SORVANE_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SORVANE_WINE})
