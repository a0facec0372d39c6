# The checks of the package a packaging preset makes (check_package.py):
# it is made afresh by cpack, unpacked, and each check reads it there; the
# program it carries runs the pinned whole runs through the harness.
# Debian's python3, whatever else is first on the PATH.
find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(checked ${CMAKE_BINARY_DIR}/checked-package)
if(WIN32)
  set(package_file ${checked}/${zip_name}.zip)
  set(packaged_program
      ${checked}/unpacked/${zip_name}/cubicfit.exe)
  set(package_checks contents texts metadata plot)
else()
  set(package_file
      ${checked}/cubicfit_${PROJECT_VERSION}_${cubicfit_deb_arch}.deb)
  set(packaged_program ${checked}/unpacked/usr/bin/cubicfit)
  set(package_checks contents metadata lintian plot)
endif()
set(check_package ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/check_package.py
    --package ${package_file} --unpacked ${checked}/unpacked
    --source ${PROJECT_SOURCE_DIR} --version ${PROJECT_VERSION} --page ${page_file}
    --objdump=${CMAKE_OBJDUMP} --arch=${cubicfit_deb_arch}
    --reference ${reference_program})

add_test(NAME package.make
         COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${checked})
add_test(NAME package.unpack COMMAND ${check_package} unpack)
set_tests_properties(package.make PROPERTIES FIXTURES_SETUP package_made)
set_tests_properties(package.unpack PROPERTIES FIXTURES_SETUP package
                     FIXTURES_REQUIRED package_made)
foreach(check IN LISTS package_checks)
  add_test(NAME package.${check} COMMAND ${check_package} ${check})
  set_tests_properties(package.${check} PROPERTIES
                       FIXTURES_REQUIRED "package;host_harness")
endforeach()

# The packaged program on the pinned whole runs, the bundled example among
# them, started as this build's programs are.
add_test(NAME package.program
         COMMAND ${host_tests}/program_tests --gtest_filter=PinnedBytes.*)
string(REPLACE "CUBICFIT_PROGRAM=$<TARGET_FILE:cubicfit>"
       "CUBICFIT_PROGRAM=${packaged_program}" packaged_env "${program_env}")
set_tests_properties(package.program PROPERTIES ENVIRONMENT "${packaged_env}"
                     FIXTURES_REQUIRED "package;host_harness")
if(WIN32)
  set_tests_properties(package.program PROPERTIES
                       FIXTURES_REQUIRED "package;host_harness;wine_prefix")
endif()
