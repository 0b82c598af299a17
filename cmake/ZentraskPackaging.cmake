# Debian packages from CPack: "cpack -G DEB" in the build folder writes
#   zentrask-batch_VERSION-RELEASE_ARCH.deb   the command-line program, no Qt (for servers)
#   zentrask_VERSION-RELEASE_ARCH.deb         the window; needs zentrask-batch and Qt's
#                                             platform plugins
# The runtime libraries come from dpkg-shlibdeps (package dpkg-dev; CPack also needs file).

set(ZENTRASK_PACKAGE_CONTACT "The Zentrask developers <developers@zentrask.invalid>"
    CACHE STRING "Maintainer of the Debian packages")

set(CPACK_PACKAGE_NAME zentrask)
set(CPACK_PACKAGE_VENDOR "The Zentrask developers")
set(CPACK_PACKAGE_CONTACT "${ZENTRASK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before each package's own first line.
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL batch desktop)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_BATCH_PACKAGE_NAME zentrask-batch)
# libcrypto is loaded at the first digest, not linked, so dpkg-shlibdeps cannot see it (the
# window's package gets it through this one). Debian's package of it took a new name with
# 64-bit time.
set(CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS "libssl3 (>= 3.0.0) | libssl3t64")
set(CPACK_DEBIAN_BATCH_DESCRIPTION
    "batch find and replace in binary and text files, from the command line
zentrask-batch finds and replaces bytes in the files of a folder, runs
replacement scripts and dumps files as tables of integers. It needs no
display and no Qt. Every rewritten file holds either all its old bytes
or all its new ones.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME zentrask)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION editors)
set(CPACK_COMPONENT_DESKTOP_DEPENDS batch)
# Qt's xcb and Wayland plugins are loaded at run time, so dpkg-shlibdeps cannot see them, and
# Debian's Qt libraries only recommend them.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "batch find and replace in binary and text files, in a window
Zentrask lists every hit of a find text in the files of a folder by file
and byte position and replaces the hits in place, optionally asking
before each one. It keeps named replacement entries, logs finds and
replaces, and has a file viewer and byte editor.")

# Debian's policy: each package's doc folder holds its copyright and its compressed changelog.
set(deb_changelog "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz")
add_custom_command(
    OUTPUT "${deb_changelog}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/packaging"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
            "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
    COMMAND "${ZENTRASK_GZIP}" -9nf "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
    VERBATIM)
add_custom_target(zentrask_deb_changelog ALL DEPENDS "${deb_changelog}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${deb_changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zentrask-batch" COMPONENT batch EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${deb_changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zentrask" COMPONENT desktop EXCLUDE_FROM_ALL)

include(CPack)
