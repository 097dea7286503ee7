# The Debian package: `cpack -G DEB` in the build directory makes orv_<version>_amd64.deb from
# the install rules, its library dependencies found by dpkg-shlibdeps.
set(ORV_PACKAGE_MAINTAINER "The ORV developers <orv@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

# Debian wants a copyright file and a compressed changelog beside the package's documents; a
# gzip without a name or time stamp keeps the package the same from build to build.
execute_process(COMMAND date -u -R -d "${ORV_RELEASE_DATE}"
                OUTPUT_VARIABLE ORV_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
# Every time stamp in the package is the release day's, so that two runs of cpack on one build
# give the same bytes (a SOURCE_DATE_EPOCH of the packager's own wins).
execute_process(COMMAND date -u +%s -d "${ORV_RELEASE_DATE}"
                OUTPUT_VARIABLE ORV_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in ${CMAKE_BINARY_DIR}/CPackOptions.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackOptions.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(orv_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
# The licence is in copyright, where Debian looks for it, and nowhere else in the package.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The one text lintian takes for a misspelling is the Thumbnails File Editor's question, which
# keeps the words it was designed with.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orv)

set(CPACK_PACKAGE_NAME "orv")
set(CPACK_PACKAGE_VENDOR "The ORV developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build HTML gallery pages from folders of thumbnails")
# Debian shows the description in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "ORV turns a folder of thumbnail images into a set of static HTML gallery
pages: numbered pages with a table of thumbnails that link to the full-size
images, a styled header, rows of links between the pages and an optional
frame view. A Thumbnails File Editor picks and orders images with a caption
each, and Batch Rename numbers files into a series without ever replacing a
file. orv-cli does the same work without a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "orv")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

# `cpack` alone (and the package target) makes the Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORV_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Make Thumbnails shows WebP thumbnails through Qt's image plugins, which nothing links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
# Help, the first page and the folders open through xdg-open; bash-completion loads the
# completion of orv-cli.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

include(CPack)
