# package.cmake - what lets an engine link the installed library in one line: the CMake package
# (find_package(blockseg) gives the imported target blockseg::blockseg) and the pkg-config file
# blockseg.pc.  The library and its header are installed by src/CMakeLists.txt.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BLOCKSEG_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/blockseg)

install(EXPORT blocksegTargets NAMESPACE blockseg:: DESTINATION ${BLOCKSEG_CMAKE_INSTALL_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/blocksegConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/blocksegConfig.cmake
  INSTALL_DESTINATION ${BLOCKSEG_CMAKE_INSTALL_DIR})
# The version file also refuses a package built for another pointer size.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/blocksegConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/blocksegConfig.cmake
              ${CMAKE_BINARY_DIR}/package/blocksegConfigVersion.cmake
        DESTINATION ${BLOCKSEG_CMAKE_INSTALL_DIR})

# blockseg.pc is written at install time, so that it names the prefix actually installed to (also
# with `cmake --install --prefix DIR`).
install(CODE "
  set(BLOCKSEG_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(BLOCKSEG_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(BLOCKSEG_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(BLOCKSEG_PC_VERSION \"${PROJECT_VERSION}\")
  set(BLOCKSEG_PC_DESCRIPTION \"${PROJECT_DESCRIPTION}\")
  set(BLOCKSEG_PC_OUTPUT \"${CMAKE_BINARY_DIR}/package/blockseg.pc\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/write_pkgconfig.cmake\")
")
install(FILES ${CMAKE_BINARY_DIR}/package/blockseg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
