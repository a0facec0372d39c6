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

# The browser page ships beside the program.  It is built with emscripten
# in a build tree of its own, which the packaging presets ask for.
option(CUBICFIT_PAGE "Build the browser page with emscripten and install it" OFF)
if(CUBICFIT_PAGE)
  include(ExternalProject)
  set(page_dir ${CMAKE_BINARY_DIR}/web-page)
  set(page_file ${page_dir}/cubicfit.html)
  ExternalProject_Add(web_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${page_dir}
    CMAKE_ARGS
      --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
      -DCMAKE_BUILD_TYPE=Release -DCUBICFIT_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
                  ${CMAKE_COMMAND} --build ${page_dir} --target page
    BUILD_BYPRODUCTS ${page_file}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()

if(WIN32)
  install(TARGETS cubicfit RUNTIME DESTINATION .)
  # The Windows texts carry the version, in the folder names they give;
  # they keep their Windows line ends.  The guide is in UTF-8 with a
  # byte-order mark, which every Notepad reads right, and named to sort
  # first in the folder.
  configure_file(packaging/guide-ja.txt.in ${CMAKE_BINARY_DIR}/doc/guide-ja.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/README-windows.txt.in
                 ${CMAKE_BINARY_DIR}/doc/README-windows.txt
                 @ONLY NEWLINE_STYLE CRLF)
  # The example as a Windows user's own files are: with CRLF line ends.
  configure_file(examples/korvanel.dat ${CMAKE_BINARY_DIR}/doc/korvanel.dat
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/doc/guide-ja.txt
          DESTINATION . RENAME "00_はじめにお読みください.txt")
  install(FILES README.md README.ja.md LICENSE
                ${CMAKE_BINARY_DIR}/doc/README-windows.txt
                ${CMAKE_BINARY_DIR}/doc/korvanel.dat examples/plot.gp
          DESTINATION .)
  install(FILES docs/example.png docs/web-page.png DESTINATION docs)
  if(CUBICFIT_PAGE)
    install(FILES ${page_file} DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME cubicfit-${PROJECT_VERSION}-win64)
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
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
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
              README.md README.ja.md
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
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows the build machine's libraries only.  The program
  # needs the C library alone, and no symbol version newer than 2.34
  # (.ci/run checks the binary for that).
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
