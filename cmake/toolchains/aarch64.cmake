# aarch64.cmake - cross build for 64-bit Arm Linux with clang, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BLOCKSEG_CROSS_TRIPLE aarch64-linux-gnu)
set(BLOCKSEG_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
