# What `cmake --install` puts where, and the packages CPack makes of it: a
# Debian package on Linux, a zip that unpacks into one folder on Windows.
# Every artefact takes its version from project(VERSION).
set(CPACK_PACKAGE_NAME cubicfit)
set(CPACK_PACKAGE_VENDOR "the cubicfit authors")
set(CPACK_PACKAGE_CONTACT "the cubicfit authors <cubicfit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fit a parametric cubic curve to six points by least squares")
set(CPACK_PACKAGE_DESCRIPTION
    "cubicfit reads six sample points (x, y) and their parameter values t
from korvanel.dat in the current directory, fits the cubics x(t) and y(t)
by least squares through the normal equations, and writes a report with
both polynomials (Japanese headings, Shift_JIS) and 21 points of the fitted
curve, ready to plot.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Reproducible packages: time stamps from the last commit, and modes that
# do not depend on the umask of whoever builds them.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-reproducible.cmake)
set(CPACK_CUBICFIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The browser page ships beside the program.  It is built with the page
# preset in that preset's tree, once for every package tree, under the lock
# that each of them takes (cmake/shared_tree.cmake); the web workflow keeps
# its own tree.  A packaging preset checks its package (tests/
# package_tests.cmake), and a package without the page fails those checks.
option(CUBICFIT_PACKAGE_CHECKS "Check the package that cpack makes" OFF)
option(CUBICFIT_PAGE "Install the browser page, built with emscripten"
       ${CUBICFIT_PACKAGE_CHECKS})
set(CUBICFIT_PAGE_TREE ${PROJECT_SOURCE_DIR}/build/page CACHE PATH
    "Build tree of the browser page for the packages (the page preset's)")
set(page_file ${CUBICFIT_PAGE_TREE}/cubicfit.html)
# cpack refuses to make a package without it (cmake/cpack-reproducible.cmake).
set(CPACK_CUBICFIT_PAGE ${CUBICFIT_PAGE})
if(CUBICFIT_PAGE)
  add_custom_target(web_page ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DPRESET=page
            -DTREE=${CUBICFIT_PAGE_TREE} -DTARGETS=page
            -P ${PROJECT_SOURCE_DIR}/cmake/shared_tree.cmake
    BYPRODUCTS ${page_file}
    USES_TERMINAL
    VERBATIM)
endif()

# The READMEs say <version> (<バージョン> in Japanese) where the packages' copies
# name the version, which they take from project().
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md README.ja.md)
foreach(readme README.md README.ja.md)
  file(READ ${readme} text)
  string(REPLACE "<version>" ${PROJECT_VERSION} text "${text}")
  string(REPLACE "<バージョン>" ${PROJECT_VERSION} text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/doc/${readme} "${text}")
endforeach()

if(WIN32)
  install(TARGETS cubicfit RUNTIME DESTINATION .)
  # Every text file of the zip has Windows line ends, as Notepad and a
  # Windows user's own files have them.  The Japanese guide is README.ja.md
  # laid out for Notepad (packaging/guide.py), named to sort first in the
  # folder.
  set(guide "00_はじめにお読みください.txt")
  find_program(GUIDE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               README.ja.md packaging/guide.py)
  execute_process(COMMAND ${GUIDE_PYTHON3} ${PROJECT_SOURCE_DIR}/packaging/guide.py
                          --version ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/README.ja.md
                          ${CMAKE_BINARY_DIR}/zip/${guide}
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_BINARY_DIR}/zip/${guide} DESTINATION .)
  foreach(text ${CMAKE_BINARY_DIR}/doc/README.md LICENSE examples/korvanel.dat examples/plot.gp)
    get_filename_component(name ${text} NAME)
    configure_file(${text} ${CMAKE_BINARY_DIR}/zip/${name} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/zip/${name} DESTINATION .)
  endforeach()
  install(FILES docs/example.png docs/web-page.png DESTINATION docs)
  if(CUBICFIT_PAGE)
    install(FILES ${page_file} DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(zip_name cubicfit-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_FILE_NAME ${zip_name})
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS cubicfit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page carries the version in its title line; it is installed
# gzipped, as man reads it.  gzip -n leaves out the name and time, so the
# same page always compresses to the same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS cubicfit.1)
file(READ ${PROJECT_SOURCE_DIR}/cubicfit.1 man_source)
string(REGEX REPLACE "(\n\\.TH CUBICFIT 1 [^ ]+ )cubicfit "
       "\\1\"cubicfit ${PROJECT_VERSION}\" " man_page "${man_source}")
if(man_page STREQUAL man_source)
  message(FATAL_ERROR "cubicfit.1: no title line to put the version in")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/doc/cubicfit.1 "${man_page}")
include(cmake/changelog.cmake)
check_changelog(packaging/changelog ${PROJECT_VERSION})
configure_file(packaging/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
foreach(doc cubicfit.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${doc}.gz
    COMMAND gzip -9nkf ${doc}
    DEPENDS ${CMAKE_BINARY_DIR}/doc/${doc}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc
    VERBATIM)
endforeach()
add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/cubicfit.1.gz
                                   ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/cubicfit.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
              ${CMAKE_BINARY_DIR}/doc/README.md ${CMAKE_BINARY_DIR}/doc/README.ja.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where the READMEs' pictures link to.
install(FILES docs/example.png docs/web-page.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(CUBICFIT_PAGE)
  install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES examples/korvanel.dat examples/plot.gp
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${cubicfit_deb_arch})
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows the build machine's libraries only: the package's
  # dependency is computed from the program's own symbol versions when
  # cpack runs (cmake/cpack-reproducible.cmake).
  set(CPACK_CUBICFIT_DEPENDS_FROM ${CMAKE_BINARY_DIR}/cubicfit)
  set(CPACK_CUBICFIT_OBJDUMP ${CMAKE_OBJDUMP})
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
