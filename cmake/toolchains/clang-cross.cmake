# clang-cross.cmake - the shared part of the cross toolchains: clang for BLOCKSEG_CROSS_TRIPLE,
# Debian's cross libraries for that triple (libstdc++-12-dev-<arch>-cross, binutils-<triple>), and
# qemu-user to run the programs built, for tests and for GoogleTest's test discovery.
#
# Included by aarch64.cmake and s390x.cmake after they set CMAKE_SYSTEM_PROCESSOR,
# BLOCKSEG_CROSS_TRIPLE and BLOCKSEG_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${BLOCKSEG_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${BLOCKSEG_CROSS_TRIPLE})

# Debian's cross libraries live in /usr/<triple>; the build machine's libraries are never searched.
set(BLOCKSEG_CROSS_ROOT /usr/${BLOCKSEG_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${BLOCKSEG_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs the target's programs with the cross C library as their root for the loader.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BLOCKSEG_CROSS_QEMU} -L ${BLOCKSEG_CROSS_ROOT})
