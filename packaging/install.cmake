# What `cmake --install` puts where, and the Debian package that `make package` builds from it.
# Included from CMakeLists.txt after the program's target.

# Set together with the version in project() when a release is made.
set(TOLVANE_RELEASE_DATE 2025-12-12)
set(CPACK_PACKAGE_CONTACT "The Tolvane developers <developers@tolvane.org>")

configure_file(packaging/org.tolvane.Tolvane.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/org.tolvane.Tolvane.metainfo.xml @ONLY)
configure_file(packaging/tolvane.1.in ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1 @ONLY)

# Debian's machine-readable copyright file, with the holder and the permission text of LICENSE;
# the licence paragraph has every line indented by one space, an empty line written as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE license_text)
if(NOT license_text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "LICENSE no longer names its copyright holder")
endif()
# Debian wants a year in the notice: the year this version is released.
string(SUBSTRING ${TOLVANE_RELEASE_DATE} 0 4 release_year)
set(TOLVANE_COPYRIGHT_NOTICE "${release_year} ${CMAKE_MATCH_1}")
string(FIND "${license_text}" "Permission is hereby granted" permission_start)
if(permission_start EQUAL -1)
    message(FATAL_ERROR "LICENSE no longer holds the MIT permission text")
endif()
string(SUBSTRING "${license_text}" ${permission_start} -1 license_text)
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " TOLVANE_LICENSE_PARAGRAPH " ${license_text}")
configure_file(packaging/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)

# The changelog's one entry is the version of project(), released on TOLVANE_RELEASE_DATE.
execute_process(COMMAND date --utc --rfc-email --date=${TOLVANE_RELEASE_DATE}
                OUTPUT_VARIABLE TOLVANE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)

# Debian wants the man page and the changelog compressed, without a name or time stamp inside,
# so that the same sources give the same package.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9 --no-name --keep --force tolvane.1 changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)

# The icon at the hicolor theme's usual PNG sizes, rendered from the SVG at build time.
set(TOLVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(tolvane_render_icons packaging/render_icons.cpp)
target_link_libraries(tolvane_render_icons PRIVATE Qt6::Svg)
set(icon_pngs)
foreach(size ${TOLVANE_ICON_SIZES})
    list(APPEND icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/tolvane.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_pngs}
    COMMAND tolvane_render_icons ${CMAKE_CURRENT_SOURCE_DIR}/packaging/tolvane.svg
            ${CMAKE_CURRENT_BINARY_DIR}/icons ${TOLVANE_ICON_SIZES}
    DEPENDS tolvane_render_icons packaging/tolvane.svg
    VERBATIM)

add_custom_target(tolvane_installed_files ALL DEPENDS
    ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${icon_pngs})

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program also loses the compilers' version notes, as Debian's own packages do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tolvane>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
# The program finds its help page at ../share/tolvane/ from its own folder, wherever the whole
# installation is moved.
install(FILES docs/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tolvane)
install(FILES packaging/org.tolvane.Tolvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.tolvane.Tolvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/tolvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${TOLVANE_ICON_SIZES})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/tolvane.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The copyright file holds the whole licence.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Wrapped by hand: Debian shows each line as it is, and wants them shorter than 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tolvane writes a new video whose pictures run in reverse order. The part\n"
    "of the video to reverse, the sound (removed, kept, reversed or replaced\n"
    "by another audio file), the frame size, the motion speed and the sound\n"
    "tempo are chosen in one window; FFmpeg does the decoding and encoding.\n"
    "\n"
    "The same job runs without a window, from a terminal or a script, with\n"
    "tolvane --reverse: one video or a batch of them, with the window's\n"
    "choices as options and an exit status that tells whether it worked.")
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
