# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads flavour, whose
# libstdc++ has std::thread). Only the plain C++ libraries and their tests build this way: Qt,
# FreeType and HarfBuzz have no MinGW packages. The tests run under Wine through ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNELLE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNELLE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNELLE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNELLE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNELLE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime libraries: an .exe then runs on any Windows (and under Wine) without the
# compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs each test through Wine, in a Wine folder of the build's own (made on the first
# start, which takes half a minute), quiet, and without the .NET and HTML engines that the tests
# do not need and that would otherwise be offered for download.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine)
