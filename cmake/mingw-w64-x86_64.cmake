# Cross-building for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64-posix), the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HWKREF_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HWKREF_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HWKREF_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HWKREF_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's tree only; programs, such as
# Python for the tests, from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HWKREF_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the GCC runtime, the C++ library and winpthread
# are linked in, so it needs only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run the programs under Wine; tests/windows sets up its prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
