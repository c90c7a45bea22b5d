# The Debian package: cpack -G DEB in a build directory makes pixmere_VERSION_ARCH.deb from the
# install rules. Its run-time dependencies come from dpkg-shlibdeps over the installed programs;
# what the programs load without linking it (Qt's platform plugins) is named here.

set(PIXMERE_PACKAGE_MAINTAINER "Image Pixmere developers <pixmere@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME pixmere)
set(CPACK_PACKAGE_VENDOR Zembrant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture browser beside the newsreader Tidewell")
set(CPACK_PACKAGE_DESCRIPTION
    "Image Pixmere shows the pictures of a download directory as a details list or a grid of\n"
    "cached thumbnails, one picture at a time fitted in its window, and as slide shows; it\n"
    "deletes, moves, renames and protects pictures, and keeps the subject, newsgroup and decode\n"
    "time the newsreader Tidewell records for each one.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${PIXMERE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIXMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Linked by no program, loaded by Qt at start: without a platform plugin there is no window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
# The icon theme's cache and the desktop database are brought up to date by the packages that
# keep them (their file triggers); the package says so itself as well.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
