# Builds targets of another preset's build tree that several trees share
# (the build machine's own program and end-to-end harness, the browser
# page), so that each is built once however many trees need it:
#   cmake -DSOURCE=<source dir> -DPRESET=<configure preset> -DTREE=<its tree>
#         -DTARGETS=<target;...> -P shared_tree.cmake
# A lock beside the tree lets one builder at a time in; the others then
# find the targets up to date.  The tree is configured with its preset if
# it has not been yet.  With a command after "--" instead,
#   cmake -DTREE=<tree> -P shared_tree.cmake -- <command> [<arg>...]
# it runs that command holding the lock: CI runs the workflow that owns a
# shared tree this way, beside the workflows that use the tree.
if(NOT DEFINED TREE)
  message(FATAL_ERROR "shared_tree.cmake needs -DTREE=...")
endif()
set(command)
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator ON)
  endif()
endforeach()
list(LENGTH command words)
if(words EQUAL 0)
  foreach(arg SOURCE PRESET TARGETS)
    if(NOT DEFINED ${arg})
      message(FATAL_ERROR "shared_tree.cmake needs -D${arg}=..., or a command after --")
    endif()
  endforeach()
endif()

file(MAKE_DIRECTORY ${TREE})
file(LOCK ${TREE}.lock GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "cannot lock ${TREE}.lock: ${locked}")
endif()
if(words GREATER 0)
  execute_process(COMMAND ${command} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${command}: ${status}")
  endif()
  return()
endif()
# A make or ninja of the outer build must not hand its jobs down.
unset(ENV{MAKEFLAGS})
if(NOT EXISTS ${TREE}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET}
                  WORKING_DIRECTORY ${SOURCE} OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${TARGETS}
                COMMAND_ERROR_IS_FATAL ANY)
