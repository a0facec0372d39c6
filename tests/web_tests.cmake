# For the browser page: the builds' comparison drives the page's program
# under node, started like the native program by web/run-node.js, and the
# page itself is tested in headless Chromium.
include(host_build.cmake)

find_program(NODE node REQUIRED)
cubicfit_launcher(${CMAKE_BINARY_DIR}/launcher
                  ${NODE} ${PROJECT_SOURCE_DIR}/web/run-node.js)
add_test(NAME builds_agree COMMAND ${host_dir}/tests/compare_builds)
set_tests_properties(builds_agree PROPERTIES TIMEOUT 900 ENVIRONMENT
  "CUBICFIT_PROGRAM=$<TARGET_FILE:cubicfit>;CUBICFIT_LAUNCHER=${CMAKE_BINARY_DIR}/launcher;CUBICFIT_OTHER_BUILD=web")

# The page in headless Chromium, driven by Selenium; it also takes the
# screenshot the READMEs show.
# Debian's python3, which has python3-selenium, whatever else is first on
# the PATH; named by path, since the toolchain would run a target under
# node.
find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME web_page
         COMMAND ${DEBIAN_PYTHON3} ${PROJECT_SOURCE_DIR}/web/test_page.py
                 ${CMAKE_BINARY_DIR}/cubicfit.html ${host_dir}/cubicfit
                 ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/screenshot.png)
set_tests_properties(web_page PROPERTIES TIMEOUT 300)
