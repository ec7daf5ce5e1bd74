# The Debian package: CPack's DEB generator over the same install rules as `cmake --install`,
# so the package holds exactly the installed tree, below /usr.
#     scripts/build package      (release build, then build/release/ondrel_*.deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Ondrel developers <ondrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configurator and firmware updater for gaming mice, keyboards, headsets and mouse pads")
# The summary above is the description's first line; the lines below follow it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ondrel sets up the mice, keyboard, headset and mouse pad of one device family:
DPI stages, keys and macros, lighting, audio and profiles. Tovelin updates a
mouse's firmware through the Selvrin library (Component Firmware Update over
HID), which other programs can use too. A udev rule gives the user at the seat
access to these devices and to no others.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The release build carries debug information; the package does not.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Shared-library dependencies from dpkg-shlibdeps, plus the fonts the program folder links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
# dpkg reads xz; a test that only compares file lists may pass -D to pick a faster one.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# ldconfig for the shared library; the access rule applied to devices already plugged in.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
include(CPack)
