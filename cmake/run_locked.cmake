# Runs a command while holding the lock that cmake/shared_tree.cmake takes
# for a shared build tree, so that nothing else builds in that tree
# meanwhile:
#   cmake -DTREE=<build tree> -P run_locked.cmake -- <command> [<arg>...]
# CI runs the workflow that owns a shared tree this way, beside the
# workflows that use the tree.
if(NOT DEFINED TREE)
  message(FATAL_ERROR "run_locked.cmake needs -DTREE=...")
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
if(NOT command)
  message(FATAL_ERROR "run_locked.cmake: no command after --")
endif()
file(MAKE_DIRECTORY ${TREE})
file(LOCK ${TREE}.lock GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "cannot lock ${TREE}.lock: ${locked}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command}: ${status}")
endif()
