# What the program is built for, named once for the tests and the
# packages: how a program of this build is started from the build
# machine, the line end its text files get, and its Debian architecture.
#   cubicfit_host         linux, windows or web
#   cubicfit_deb_arch     the Debian architecture (Linux builds)
#   cubicfit_build_name   what the builds' comparison calls it: windows,
#                         web, or the Debian architecture
#   cubicfit_launcher     words put before the program for each run
#   cubicfit_batch        words of a runner that takes many folders per start
# (the last two as the end-to-end harness takes them; see tests/harness.h).
set(cubicfit_launcher "")
set(cubicfit_batch "")
if(EMSCRIPTEN)
  set(cubicfit_host web)
  set(cubicfit_build_name web)
elseif(WIN32)
  set(cubicfit_host windows)
  set(cubicfit_build_name windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(cubicfit_host linux)
  # Debian's names for the processors the program is built for.
  set(deb_arch_x86_64 amd64)
  set(deb_arch_aarch64 arm64)
  set(cubicfit_deb_arch ${deb_arch_${CMAKE_SYSTEM_PROCESSOR}})
  if(NOT cubicfit_deb_arch)
    message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(cubicfit_launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(cubicfit_build_name ${cubicfit_deb_arch})
else()
  message(FATAL_ERROR "cubicfit is not built for ${CMAKE_SYSTEM_NAME}")
endif()
