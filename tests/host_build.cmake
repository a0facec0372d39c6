# The end-to-end suite and the builds' comparison, and the program they
# compare with, built with the build machine's own compiler in a build
# tree of their own, for a build whose own programs cannot run here as
# they are (a cross build, or the browser page).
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
