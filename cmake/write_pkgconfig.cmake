# write_pkgconfig.cmake - writes blockseg.pc from blockseg.pc.in at install time.
#
# Inputs (variables): BLOCKSEG_PC_PREFIX (the install prefix), BLOCKSEG_PC_LIBDIR and
# BLOCKSEG_PC_INCLUDEDIR (relative to the prefix, or absolute), BLOCKSEG_PC_VERSION,
# BLOCKSEG_PC_DESCRIPTION, BLOCKSEG_PC_OUTPUT (the file to write).

foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${BLOCKSEG_PC_${kind}}")
    set(BLOCKSEG_PC_${kind}_VALUE "${BLOCKSEG_PC_${kind}}")
  else()
    set(BLOCKSEG_PC_${kind}_VALUE "\${prefix}/${BLOCKSEG_PC_${kind}}")
  endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/blockseg.pc.in" "${BLOCKSEG_PC_OUTPUT}" @ONLY)
