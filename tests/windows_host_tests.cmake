# For the Windows build: the end-to-end suite and the comparison with the
# Linux build run on the build machine, driving cubicfit.exe through the
# emulator.  They, and the Linux program they compare with, are built with
# the host's own compiler in a build tree of their own.
include(ExternalProject)
set(host_dir ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(host_harness
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  # A make of its own, not a child of the outer one's job server.
  BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
                ${CMAKE_COMMAND} --build ${host_dir} --parallel 4
                --target program_tests compare_builds
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(windows_program
  CUBICFIT_PROGRAM=$<TARGET_FILE:cubicfit>
  CUBICFIT_LAUNCHER=${CMAKE_CROSSCOMPILING_EMULATOR}
  CUBICFIT_HOST=windows)
foreach(suite Program PinnedBytes)
  add_test(NAME end_to_end.${suite}
           COMMAND ${host_dir}/tests/program_tests --gtest_filter=${suite}.*)
  set_tests_properties(end_to_end.${suite} PROPERTIES
                       ENVIRONMENT "${windows_program}")
endforeach()
add_test(NAME builds_agree COMMAND ${host_dir}/tests/compare_builds)
set_tests_properties(builds_agree PROPERTIES
                     ENVIRONMENT "${windows_program}" TIMEOUT 600)
