# Read by cpack before it makes a package.  Every package carries the
# browser page, whatever tree makes it.
if(NOT CPACK_CUBICFIT_PAGE)
  message(FATAL_ERROR "the packages carry the browser page: configure with "
                      "CUBICFIT_PAGE on, as the packaging presets do")
endif()

# The same commit packs to the same bytes wherever and whenever it is
# built.  Every time stamp in the archives (and the one strip writes into
# a Windows program) is the last commit's time, after Debian's
# reproducible-builds rules, read as UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_CUBICFIT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed OR epoch STREQUAL "")
    message(FATAL_ERROR "cannot read the last commit's time; set "
                        "SOURCE_DATE_EPOCH to package outside a git clone")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
set(ENV{TZ} UTC)

# A cross build's package depends on the C library version that the
# program's newest symbol version needs, read from the program itself.
if(CPACK_CUBICFIT_DEPENDS_FROM)
  execute_process(COMMAND ${CPACK_CUBICFIT_OBJDUMP} -T ${CPACK_CUBICFIT_DEPENDS_FROM}
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${symbols}")
  set(newest 0)
  foreach(version IN LISTS versions)
    string(REPLACE "GLIBC_" "" version ${version})
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  if(newest VERSION_EQUAL 0)
    message(FATAL_ERROR "${CPACK_CUBICFIT_DEPENDS_FROM} needs no C library version")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()

# The .deb's outer archive would record the builder's umask.
find_program(CPACK_CUBICFIT_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(CPACK_POST_BUILD_SCRIPTS ${CPACK_CUBICFIT_SOURCE_DIR}/cmake/deb-member-modes.cmake)
