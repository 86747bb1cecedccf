# Cross-building for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu,
# the tests run under qemu-user. The converter takes its NEON path there,
# which every such processor has.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HWKREF_TRIPLET aarch64-linux-gnu)
set(HWKREF_QEMU qemu-aarch64)
set(HWKREF_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
