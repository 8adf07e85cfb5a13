# gtest_from_source.cmake - GoogleTest built from the sources of Debian's googletest package.
#
# With BLOCKSEG_GTEST_FROM_SOURCE on, the targets GTest::gtest and GTest::gtest_main come from
# BLOCKSEG_GTEST_SOURCE_DIR, compiled with this build's flags; the tests then use them instead of the
# installed library.  This is what a -m32 build needs: Debian ships GoogleTest's static libraries for
# the native architecture only.

option(BLOCKSEG_GTEST_FROM_SOURCE "Build GoogleTest from its sources instead of using the installed library" OFF)
set(BLOCKSEG_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")

if(BLOCKSEG_GTEST_FROM_SOURCE AND NOT TARGET GTest::gtest)
  if(NOT EXISTS ${BLOCKSEG_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "BLOCKSEG_GTEST_FROM_SOURCE: no GoogleTest sources in ${BLOCKSEG_GTEST_SOURCE_DIR} "
                        "(install Debian's googletest package or set BLOCKSEG_GTEST_SOURCE_DIR)")
  endif()
  # GoogleTest alone: no GoogleMock, nothing installed with the library.
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  set(gtest_force_shared_crt ON)
  add_subdirectory(${BLOCKSEG_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Third-party code: our warning set (with -Werror) does not apply to it.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "-w")
endif()
