# Read by cpack before it makes a package: the same commit packs to the
# same bytes wherever and whenever it is built.  Every time stamp in the
# archives (and the one strip writes into a Windows program) is the last
# commit's time, after Debian's reproducible-builds rules, read as UTC.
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
