# library_soname.cmake - the name a program loads a shared library by, read from the library file.
#
#   blockseg_library_soname(VAR TARGET NAME)   VAR: the soname (DT_SONAME, "liblept.so.5") of the
#                                              file libNAME.so* among the library files of the
#                                              imported TARGET; a configure error when there is none

function(blockseg_library_soname var target name)
  set(files)
  foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NOCONFIG INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND files ${value})
    endif()
  endforeach()
  foreach(file IN LISTS files)
    get_filename_component(file_name "${file}" NAME)
    if(IS_ABSOLUTE "${file}" AND file_name MATCHES "^lib${name}\\.so")
      file(REAL_PATH "${file}" real)
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed
                      ERROR_QUIET)
      if(NOT failed AND dump MATCHES "SONAME +([^ \n]+)")
        set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "cannot find the soname of lib${name} (${target}: ${files}; read with ${CMAKE_OBJDUMP} -p)")
endfunction()
