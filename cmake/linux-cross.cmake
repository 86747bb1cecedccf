# What every Linux cross build shares; included by the toolchain file of
# each processor, which first sets HWKREF_TRIPLET (Debian's name for the
# target, as in g++-aarch64-linux-gnu), HWKREF_QEMU (the qemu-user program
# that runs its code) and HWKREF_DEBIAN_ARCH (Debian's name for the
# architecture, which labels the package: i686 code is Debian's i386).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${HWKREF_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HWKREF_TRIPLET}-g++)

# Libraries and headers come from the target's tree only; programs, such as
# Python for the tests, from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HWKREF_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run the programs under qemu-user, which finds the target's
# loader and shared libraries in the cross compiler's tree. The library path
# keeps the two together: where Debian's own C library of the target is
# installed as well (a foreign architecture, as the packages' dependencies
# are found in it), the loader would otherwise take that libc, from another
# build than itself, and programs crash.
set(CMAKE_CROSSCOMPILING_EMULATOR ${HWKREF_QEMU} -L /usr/${HWKREF_TRIPLET}
  -E LD_LIBRARY_PATH=/usr/${HWKREF_TRIPLET}/lib)
