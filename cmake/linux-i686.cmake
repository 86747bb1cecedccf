# Cross-building for 32-bit x86 Linux with Debian's g++-i686-linux-gnu, the
# tests run under qemu-user. Pointers and size_t are 32 bits wide, and
# Debian's i686 compiler assumes no SSE2, so the converter takes its
# portable path.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HWKREF_TRIPLET i686-linux-gnu)
set(HWKREF_QEMU qemu-i386)
set(HWKREF_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
