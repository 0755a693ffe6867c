# The Debian package: `cpack -G DEB` in a Release build (scripts/install.sh
# --deb configures, builds and packs). The package holds what `cmake
# --install` installs under /usr, the udev rules as a template, and its
# dependencies are computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Varnel Systems")
set(CPACK_PACKAGE_CONTACT "Varnel Systems <support@varnel.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call recorder for a telephone line on a voice modem")
# Lines of the long description stay under 80 characters (lintian).
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvel watches a telephone line through a V.253 voice modem on a serial\n"
  "port. It shows the caller's number in a pop-up, records calls to WAV files\n"
  "(automatically when the ringing stops, or on demand), ends automatic\n"
  "recordings on silence or a steady tone, and keeps the recordings in a\n"
  "catalogue of folders where they are played back, post-processed and mailed.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(QVR_DEBIAN_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QVR_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.varnel.example.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the catalogue's
# SQLite driver; mail hand-off and opening files go through xdg-utils.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pipewire-pulse | pulseaudio")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES "QVR_DEBIAN_PACKAGE=ON")

configure_file(${PROJECT_SOURCE_DIR}/dist/debian/DebianFiles.cmake.in
               ${PROJECT_BINARY_DIR}/dist/DebianFiles.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/dist/DebianFiles.cmake)

include(CPack)
