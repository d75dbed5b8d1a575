# `cpack` (run in the build folder) makes noctiva_VERSION_ARCH.deb from what `cmake --install`
# installs, under /usr. The libraries the programs link are found by dpkg-shlibdeps; what they
# load or start at run time without linking it is listed by hand.
set(NOCTIVA_PACKAGE_MAINTAINER "Noctiva developers <noctiva@example.org>"
    CACHE STRING "The Maintainer field of the .deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME noctiva)
set(CPACK_PACKAGE_VENDOR Noctiva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "playout and automation player for small radio stations")
set(CPACK_PACKAGE_DESCRIPTION
    "Mixtorra plays a station's running order of music, adverts and jingles on\n"
    "one sound device without gaps, cross-fading on two decks at mix and fade\n"
    "points that depend on the category of the track on air. It has a reserve\n"
    "list, nine jingle slots, a schedule, a silence safeguard, a daily air\n"
    "report, an equaliser with effects, a tag editor and searches through its\n"
    "music database. The user interface is in Russian.\n"
    "\n"
    "This package holds the player (noctiva), its command-line core\n"
    "(noctiva-cli), the music database (vault) and the playlist generator\n"
    "(rotagen) where they were built.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NOCTIVA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqt6svg6: the SVG image and icon plugins that draw the tool bar (loaded, not linked).
# xdg-utils: F1 opens the guide in the desktop's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, xdg-utils")
# The ALSA plugins carry PortAudio's output to PulseAudio or PipeWire; the icon theme owns the
# folders the icons go to; Qt's translations put the dialogs' own buttons in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libasound2-plugins, hicolor-icon-theme, qt6-translations-l10n")

# The copyright statement and the changelog that every Debian package carries; the changelog
# names this version and maintainer. Manual pages and changelog are gzipped in the package only.
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in
               ${PROJECT_BINARY_DIR}/data/debian/changelog @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright
              ${PROJECT_BINARY_DIR}/data/debian/changelog
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/noctiva)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_finish_tree.cmake)

include(CPack)
