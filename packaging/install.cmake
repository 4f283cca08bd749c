# What `cmake --install` puts where, and the Debian package that `make package` builds from it.
# Included from CMakeLists.txt after the program's target.

# Set together with the version in project() when a release is made.
set(TOLVANE_RELEASE_DATE 2025-12-12)

configure_file(packaging/org.tolvane.Tolvane.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/org.tolvane.Tolvane.metainfo.xml @ONLY)
configure_file(packaging/tolvane.1.in ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1 @ONLY)

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its help page at ../share/tolvane/ from its own folder, wherever the whole
# installation is moved.
install(FILES docs/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane)
install(FILES packaging/org.tolvane.Tolvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.tolvane.Tolvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/tolvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "The Tolvane developers <developers@tolvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tolvane writes a new video whose pictures run in reverse order. The part of the video to "
    "reverse, the sound (removed, kept, reversed or replaced), the frame size, the motion speed "
    "and the sound tempo are chosen in one window; FFmpeg does the decoding and encoding.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# The libraries the program links come from dpkg-shlibdeps. It also runs the ffmpeg program,
# and the menu finds its icon through the hicolor theme.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, hicolor-icon-theme")
# The desktop's own file dialog: GTK desktops through this theme, others through the portal
# (Qt's own dialog serves where neither is there); xdg-open shows the help page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-xdgdesktopportal-platformtheme")
include(CPack)
