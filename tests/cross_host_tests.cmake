# For a cross build (Windows under wine, arm64 under qemu): the end-to-end
# suite and the comparison with the build machine's own program run on the
# build machine, driving this build's program through the emulator.
include(host_build.cmake)

# The harness takes one launcher word: an emulator given with arguments of
# its own becomes a script that passes them on.
cubicfit_launcher(${CMAKE_BINARY_DIR}/launcher ${CMAKE_CROSSCOMPILING_EMULATOR})

if(WIN32)
  set(host windows)
  set(other_build windows)
  # Holds a file open without sharing while the program runs.
  add_executable(hold_open hold_open.cpp)
  set(extra CUBICFIT_HOLD_OPEN=$<TARGET_FILE:hold_open>)
else()
  set(host linux)
  set(other_build arm64)
  set(extra)
endif()

set(program_env
  CUBICFIT_PROGRAM=$<TARGET_FILE:cubicfit>
  CUBICFIT_LAUNCHER=${CMAKE_BINARY_DIR}/launcher
  CUBICFIT_HOST=${host}
  CUBICFIT_OTHER_BUILD=${other_build}
  ${extra})
foreach(suite Program PinnedBytes)
  add_test(NAME end_to_end.${suite}
           COMMAND ${host_dir}/tests/program_tests --gtest_filter=${suite}.*)
  set_tests_properties(end_to_end.${suite} PROPERTIES
                       ENVIRONMENT "${program_env}")
endforeach()
add_test(NAME builds_agree COMMAND ${host_dir}/tests/compare_builds)
set_tests_properties(builds_agree PROPERTIES
                     ENVIRONMENT "${program_env}" TIMEOUT 900)
