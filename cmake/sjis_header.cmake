# sjis_header(OUTPUT ENTRIES...): writes the C++ header OUTPUT with one
# constant for each entry NAME=TEXT, the UTF-8 TEXT converted to Shift_JIS
# (CP932) by the build machine's iconv, every byte an escape, so that no
# target needs a converter where it runs.  The tests make their expected
# texts with it, apart from the program's own (cmake/texts.py, Python's
# codec).
find_program(ICONV iconv REQUIRED)

function(sjis_header output)
  set(header "// Generated from UTF-8 with iconv by cmake/sjis_header.cmake.\n")
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/sjis_text)
  foreach(entry IN LISTS ARGN)
    if(NOT entry MATCHES "^([a-z_]+)=(.*)$")
      message(FATAL_ERROR "not NAME=TEXT: ${entry}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(text ${CMAKE_MATCH_2})
    file(WRITE ${scratch}.utf8 "${text}")
    execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${scratch}.utf8
                    OUTPUT_FILE ${scratch}.sjis RESULT_VARIABLE converted)
    if(NOT converted EQUAL 0)
      message(FATAL_ERROR "iconv cannot convert ${text} to CP932")
    endif()
    file(READ ${scratch}.sjis bytes HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${bytes}")
    string(APPEND header
           "constexpr char ${name}[] = \"${escaped}\";  // ${text}\n")
  endforeach()
  file(REMOVE ${scratch}.utf8 ${scratch}.sjis)
  file(CONFIGURE OUTPUT ${output} CONTENT "${header}" @ONLY)
endfunction()
