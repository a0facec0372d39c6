# The changelog is history, each entry with its own version; its newest
# must be this one's, written as project() writes it.  packaging.cmake
# includes this file and calls check_changelog as it configures; a test
# runs it alone:
#   cmake -DCHANGELOG=<file> -DVERSION=<version> -P changelog.cmake
function(check_changelog changelog version)
  file(READ ${changelog} text)
  string(REGEX MATCH "^[^\n]*" newest "${text}")
  if(NOT newest MATCHES "^cubicfit \\(([^)]*)\\) " OR NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changelog}: its newest entry, \"${newest}\", is not "
            "for version ${version}: add an entry for it at the top")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  check_changelog("${CHANGELOG}" "${VERSION}")
endif()
