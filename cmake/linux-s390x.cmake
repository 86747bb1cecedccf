# Cross-building for IBM Z Linux with Debian's g++-s390x-linux-gnu, the
# tests run under qemu-user. It is the big-endian target: whatever the code
# reads as numbers from bytes must come out the same there. The converter
# takes its portable path.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(HWKREF_TRIPLET s390x-linux-gnu)
set(HWKREF_QEMU qemu-s390x)
set(HWKREF_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
