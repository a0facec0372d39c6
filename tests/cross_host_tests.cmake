# For a cross build (Windows under wine, arm64 under qemu): the end-to-end
# suite and the comparison with the build machine's own program run on the
# build machine, driving this build's program through the emulator.  They,
# and the program they compare with, are built with the build machine's
# compiler in a build tree of their own.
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

# The harness takes one launcher word: an emulator given with arguments of
# its own becomes a script that passes them on.
cubicfit_launcher(${CMAKE_BINARY_DIR}/launcher ${CMAKE_CROSSCOMPILING_EMULATOR})

if(WIN32)
  set(host windows)
  # Its pow is another library's, not correctly rounded: printed numbers
  # may differ from the build machine's in their last decimal.
  set(pow other)
  # Holds a file open without sharing while the program runs.
  add_executable(hold_open hold_open.cpp)
  set(holder CUBICFIT_HOLD_OPEN=$<TARGET_FILE:hold_open>)
else()
  set(host linux)
  # glibc's pow on every architecture: the same bits as the build machine's.
  set(pow same)
  set(holder)
endif()

set(program_env
  CUBICFIT_PROGRAM=$<TARGET_FILE:cubicfit>
  CUBICFIT_LAUNCHER=${CMAKE_BINARY_DIR}/launcher
  CUBICFIT_HOST=${host}
  CUBICFIT_POW=${pow}
  ${holder})
foreach(suite Program PinnedBytes)
  add_test(NAME end_to_end.${suite}
           COMMAND ${host_dir}/tests/program_tests --gtest_filter=${suite}.*)
  set_tests_properties(end_to_end.${suite} PROPERTIES
                       ENVIRONMENT "${program_env}")
endforeach()
add_test(NAME builds_agree COMMAND ${host_dir}/tests/compare_builds)
set_tests_properties(builds_agree PROPERTIES
                     ENVIRONMENT "${program_env}" TIMEOUT 900)
