# The Debian package's settings, read by `cpack` (`make package`); included from the top-level
# CMakeLists.txt so that CPack's configuration sits at the build's root.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nappet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${NAPPET_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rest-and-raise game with sleeping creatures")
set(CPACK_PACKAGE_DESCRIPTION "Nappet is a small rest-and-raise game. Pick how long your anima\nshould sleep, let it doze through the count-down, and a sleep that runs to\nits end pays stars and experience. Anima level up and evolve; stars buy\neggs of new species, and the box holds the collection.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NAPPET_HOMEPAGE})
# The library packages come from the linked libraries (dpkg-shlibdeps); the font is read at run
# time, and so are the image and sound libraries and the notification library (opened on their
# first use, so dpkg-shlibdeps cannot see them): those are named with the versions the build
# compiled against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (pkg-config's versions: Debian's CMake file of SDL2_image leaves its version unfilled.)
pkg_check_modules(_NAPPET_IMAGE QUIET SDL2_image)
pkg_check_modules(_NAPPET_MIXER QUIET SDL2_mixer)
pkg_check_modules(_NAPPET_NOTIFY QUIET libnotify)
# libzip and libcrypto are opened beside the start (engine/codec_libraries.h), fontconfig by the
# font lookup: named here too.
pkg_check_modules(_NAPPET_FONTCONFIG QUIET fontconfig)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libsdl2-image-2.0-0 (>= ${_NAPPET_IMAGE_VERSION}), libsdl2-mixer-2.0-0 (>= ${_NAPPET_MIXER_VERSION}), libnotify4 (>= ${_NAPPET_NOTIFY_VERSION}), libzip4 (>= ${LIBZIP_VERSION}), libssl3 (>= ${OPENSSL_VERSION}), libfontconfig1 (>= ${_NAPPET_FONTCONFIG_VERSION})")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
