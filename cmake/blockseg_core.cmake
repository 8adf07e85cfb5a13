# blockseg_core.cmake - the core's sources and how a build of them is made, for every build tree
# that needs one (src/ for the library, fuzz/ for the instrumented one, bench/ for its step timings).
#
#   blockseg_add_core(NAME [OPTIONS opt...] [PROPERTIES prop value...])
#       a static library NAME of the core, its sources compiled with OPTIONS and PROPERTIES; on x86
#       (GCC or Clang) the probing and cutting sources are compiled a second time with the
#       population-count instruction into their own namespace (platform/isa.h), as the object
#       library NAME_popcnt linked into NAME, and NAME defines BLOCKSEG_HAVE_ISA_POPCNT for its users
#   blockseg_in_popcount_build(SOURCE...)
#       compiles sources of another target as part of the popcount build, where there is one
#
# A new source file of src/ goes into one of the two lists below.

# Every source of the core, relative to src/.
set(BLOCKSEG_CORE_SOURCES
  api/local_topdown.cpp
  blocks/block_table.cpp
  probes/first_words.cpp
  probes/ink_probes.cpp
  blocks/tighten.cpp
  grouping/build_groups.cpp
  grouping/reorder_siblings.cpp
  image/column_image.cpp
  image/row_resampler.cpp
  image/working_image.cpp
  platform/cpu_features.cpp
  platform/platform.cpp
  split/band_analysis.cpp
  split/decide_block.cpp
  split/gap_search.cpp
  split/gap_span.cpp
  split/segment_dispatch.cpp
  split/segment_page.cpp
  strokes/run_histogram.cpp)

# The sources compiled a second time with the population-count instruction.
set(BLOCKSEG_POPCOUNT_SOURCES
  blocks/block_table.cpp
  probes/ink_probes.cpp
  blocks/tighten.cpp
  split/band_analysis.cpp
  split/decide_block.cpp
  split/gap_search.cpp
  split/gap_span.cpp
  split/segment_page.cpp
  strokes/run_histogram.cpp)

set(BLOCKSEG_CORE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH BLOCKSEG_CORE_DIR)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$" AND
   CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(BLOCKSEG_POPCOUNT_BUILD ON)
else()
  set(BLOCKSEG_POPCOUNT_BUILD OFF)
endif()

function(blockseg_add_core name)
  cmake_parse_arguments(PARSE_ARGV 1 core "" "" "OPTIONS;PROPERTIES")
  list(TRANSFORM BLOCKSEG_CORE_SOURCES PREPEND "${BLOCKSEG_CORE_DIR}/" OUTPUT_VARIABLE sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${BLOCKSEG_CORE_DIR})
  target_compile_definitions(${name} PRIVATE BLOCKSEG_BUILDING_LIBRARY)
  target_compile_options(${name} PRIVATE ${core_OPTIONS})
  if(core_PROPERTIES)
    set_target_properties(${name} PROPERTIES ${core_PROPERTIES})
  endif()
  if(NOT BLOCKSEG_POPCOUNT_BUILD)
    return()
  endif()
  list(TRANSFORM BLOCKSEG_POPCOUNT_SOURCES PREPEND "${BLOCKSEG_CORE_DIR}/" OUTPUT_VARIABLE sources)
  add_library(${name}_popcnt OBJECT ${sources})
  target_include_directories(${name}_popcnt PRIVATE ${BLOCKSEG_CORE_DIR})
  target_compile_definitions(${name}_popcnt PRIVATE BLOCKSEG_BUILDING_LIBRARY BLOCKSEG_ISA_POPCNT)
  target_compile_options(${name}_popcnt PRIVATE -mpopcnt ${core_OPTIONS})
  if(core_PROPERTIES)
    set_target_properties(${name}_popcnt PROPERTIES ${core_PROPERTIES})
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_popcnt>)
  target_compile_definitions(${name} PUBLIC BLOCKSEG_HAVE_ISA_POPCNT)
endfunction()

function(blockseg_in_popcount_build)
  if(BLOCKSEG_POPCOUNT_BUILD)
    set_source_files_properties(${ARGN} PROPERTIES
      COMPILE_DEFINITIONS BLOCKSEG_ISA_POPCNT COMPILE_OPTIONS -mpopcnt)
  endif()
endfunction()
