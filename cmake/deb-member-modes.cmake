# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# the modes of a .deb's outer archive members, whatever the umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_CUBICFIT_PYTHON3}
                            ${CMAKE_CURRENT_LIST_DIR}/deb-member-modes.py ${package}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
