# build_flags.cmake - the compile flags of blockseg's own targets, kept off every other target.
#
#   blockseg_build_flags              interface target: the warning set (errors with BLOCKSEG_WERROR)
#                                     and the floating-point flags that keep results the same everywhere
#   blockseg_apply_build_flags(DIR)   links it PRIVATE into every target built under DIR
#
# A project that embeds blockseg (add_subdirectory, FetchContent) compiles blockseg's targets with
# these flags and its own targets without them.

add_library(blockseg_build_flags INTERFACE)

target_compile_options(blockseg_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wundef -Wmissing-declarations -Wcast-qual -Wdouble-promotion
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>
  $<$<C_COMPILER_ID:GNU>:$<$<COMPILE_LANGUAGE:C>:-Wduplicated-cond -Wlogical-op>>
  $<$<CXX_COMPILER_ID:GNU>:$<$<COMPILE_LANGUAGE:CXX>:-Wduplicated-cond -Wlogical-op>>
  $<$<BOOL:${BLOCKSEG_WERROR}>:-Werror>)
# Sanitizer instrumentation adds paths on which GCC sees null pointers that no run can meet (inside
# the standard library's strings, too): the null-dereference warning is for uninstrumented builds.
if(NOT BLOCKSEG_SANITIZE AND NOT BLOCKSEG_TSAN)
  target_compile_options(blockseg_build_flags INTERFACE -Wnull-dereference)
endif()

# Floating point rounds the same on every processor and with every compiler: no fused
# multiply-adds where the source has a multiplication and an addition (GCC and clang contract them
# on processors that have them), and on 32-bit x86 SSE arithmetic instead of the x87 unit's excess
# precision.  The generated test pages and the run-length test depend on it.
target_compile_options(blockseg_build_flags INTERFACE -ffp-contract=off)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86|i.86|amd64|AMD64")
  target_compile_options(blockseg_build_flags INTERFACE -msse2 -mfpmath=sse)
endif()

# blockseg_apply_build_flags(DIR): every library and program defined in DIR and the directories
# below it compiles with blockseg_build_flags.  Interface and imported targets are left alone, and so
# are directories from outside the source tree (GoogleTest built from its sources).
function(blockseg_apply_build_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${target} PRIVATE blockseg_build_flags)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdir}" NORMALIZE inside)
    if(inside)
      blockseg_apply_build_flags(${subdir})
    endif()
  endforeach()
endfunction()
