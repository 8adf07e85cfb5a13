# s390x.cmake - cross build for big-endian IBM Z Linux with clang, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BLOCKSEG_CROSS_TRIPLE s390x-linux-gnu)
set(BLOCKSEG_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
