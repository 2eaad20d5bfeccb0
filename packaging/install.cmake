# Install rules and the Debian package (cpack -G DEB) of the desktop game.
#
# The game finds Graph/ and Sound/ beside its own executable, so program and
# data share one folder (lib/pelkodog/, or lib/games/pelkodog/ in the Debian
# games layout) and bin/pelkodog (games/pelkodog) is a relative link to it.
# An installed copy is marked by the file pelkodog.installed beside the
# program: with it the game never writes its own folder (whoever runs it,
# root included) and keeps the high-score table in the player's data folder
# only. A build folder, or a copy of one, has no mark and keeps the table in
# Graph/. A mark rather than a prefix compiled in, so that an install with
# cmake --install --prefix, DESTDIR or cpack's staging is recognised too.
# Every installed file, the link included, is listed in install_manifest.txt.

option(PELKO_DEBIAN_GAMES_LAYOUT "Install the program in lib/games/pelkodog and the link in games/" OFF)
set(PELKO_APPSTREAM_ID "org.pelkodog.pelkodog" CACHE STRING "The AppStream component id")
set(PELKO_HOMEPAGE_URL "https://pelkodog.org/" CACHE STRING "The project's home page, for AppStream and the package")
set(PELKO_PICTURES_URL "https://pelkodog.org/docs" CACHE STRING "Where docs/menu.png and docs/play-carried.png are served")
set(PELKO_PACKAGE_MAINTAINER "Pelko-Dog packager <packager@pelkodog.org>" CACHE STRING "The package's maintainer")
set(PELKO_RELEASE_DATE "2026-12-22")
set(PELKO_RELEASE_EPOCH 1797897600)  # the release date at 00:00 UTC, for packages built without git

include(GNUInstallDirs)
# Not CMAKE_INSTALL_LIBDIR: on Debian that is lib/<triplet> under /usr, and
# the program's folder is a plain lib/ folder of its own.
set(PELKO_PLAIN_PROGRAM_DIR lib/pelkodog)
set(PELKO_PLAIN_LINK_DIR ${CMAKE_INSTALL_BINDIR})
set(PELKO_GAMES_PROGRAM_DIR lib/games/pelkodog)
set(PELKO_GAMES_LINK_DIR games)
set(PELKO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pelkodog)

# What is made at build time for installing: the two links, the manual page
# and the changelog (both gzipped without a time stamp), the AppStream file.
set(PELKO_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
file(RELATIVE_PATH PELKO_PLAIN_LINK_TARGET /${PELKO_PLAIN_LINK_DIR} /${PELKO_PLAIN_PROGRAM_DIR}/pelkodog)
file(RELATIVE_PATH PELKO_GAMES_LINK_TARGET /${PELKO_GAMES_LINK_DIR} /${PELKO_GAMES_PROGRAM_DIR}/pelkodog)
find_program(PELKO_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pelkodog.6 ${PELKO_PACKAGING_DIR}/pelkodog.6 @ONLY)
# AppStream wants the file named for the component's id.
set(PELKO_METAINFO_FILE ${PELKO_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/org.pelkodog.pelkodog.metainfo.xml.in
               ${PELKO_PACKAGING_DIR}/${PELKO_METAINFO_FILE} @ONLY)
set(PELKO_PACKAGING_OUTPUTS ${PELKO_PACKAGING_DIR}/plain/pelkodog ${PELKO_PACKAGING_DIR}/games/pelkodog
    ${PELKO_PACKAGING_DIR}/pelkodog.6.gz ${PELKO_PACKAGING_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${PELKO_PACKAGING_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELKO_PACKAGING_DIR}/plain ${PELKO_PACKAGING_DIR}/games
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${PELKO_PLAIN_LINK_TARGET} ${PELKO_PACKAGING_DIR}/plain/pelkodog
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${PELKO_GAMES_LINK_TARGET} ${PELKO_PACKAGING_DIR}/games/pelkodog
  COMMAND ${PELKO_GZIP} -9nc ${PELKO_PACKAGING_DIR}/pelkodog.6 > ${PELKO_PACKAGING_DIR}/pelkodog.6.gz
  COMMAND ${PELKO_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${PELKO_PACKAGING_DIR}/changelog.gz
  DEPENDS ${PELKO_PACKAGING_DIR}/pelkodog.6 ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Preparing the links, the manual page and the changelog for installing")
add_custom_target(pelkodog-packaging ALL DEPENDS ${PELKO_PACKAGING_OUTPUTS})

# The program, its data and the link, in one layout or the other. The
# Debian package always takes the games layout (component DebianGames,
# which a plain install leaves out).
function(PelkoInstallProgram programDir linkDir linkFolder component)
  install(TARGETS pelkodog RUNTIME DESTINATION ${programDir} COMPONENT ${component} ${ARGN})
  # pelkodog --verify and --runs replay kept runs with the headless runner
  # beside the game, which needs no display.
  install(TARGETS pelkodog-headless RUNTIME DESTINATION ${programDir} COMPONENT ${component} ${ARGN})
  install(DIRECTORY ${PELKO_OUTPUT_DIR}/Graph ${PELKO_OUTPUT_DIR}/Sound DESTINATION ${programDir}
          COMPONENT ${component} ${ARGN} PATTERN highscore.dat EXCLUDE)
  install(FILES ${PELKO_PACKAGING_DIR}/${linkFolder}/pelkodog DESTINATION ${linkDir} COMPONENT ${component} ${ARGN})
  # The mark of an installed copy: the game then never writes its folder.
  install(FILES packaging/pelkodog.installed DESTINATION ${programDir} COMPONENT ${component} ${ARGN})
endfunction()
if(PELKO_DEBIAN_GAMES_LAYOUT)
  PelkoInstallProgram(${PELKO_GAMES_PROGRAM_DIR} ${PELKO_GAMES_LINK_DIR} games Program)
else()
  PelkoInstallProgram(${PELKO_PLAIN_PROGRAM_DIR} ${PELKO_PLAIN_LINK_DIR} plain Program)
  PelkoInstallProgram(${PELKO_GAMES_PROGRAM_DIR} ${PELKO_GAMES_LINK_DIR} games DebianGames EXCLUDE_FROM_ALL)
endif()

# Everything under share/, the same in both layouts.
install(FILES packaging/pelkodog.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Shared)
foreach(size ${PELKO_ICON_SIZES})
  install(FILES ${PELKO_ICON_PNG_DIR}/pelkodog-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pelkodog.png
          COMPONENT Shared)
endforeach()
install(FILES ${PELKO_PACKAGING_DIR}/${PELKO_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT Shared)
install(FILES ${PELKO_PACKAGING_DIR}/pelkodog.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT Shared)
install(FILES packaging/copyright ${PELKO_PACKAGING_DIR}/changelog.gz LICENSE README.md
              tools/make-assets/font/LICENSE-Terminus.txt
        DESTINATION ${PELKO_DOC_DIR} COMPONENT Shared)

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME pelkodog)
set(CPACK_PACKAGE_VENDOR "Pelko-Dog authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: a dog climbs a spider web past six spiders")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PELKO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELKO_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Wayland desktops that leave the window's frame to the program (weston,
# GNOME), SDL draws it through libdecor, which draws nothing without a
# plugin: no title bar and no close button. The libraries come from
# dpkg-shlibdeps; the plugin is loaded at run time and named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1-gtk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small arcade game: a dog climbs a spider web row by row while six
spiders drop and climb on their threads. Turn the dog left or right; it
walks on by itself and climbs at the end of every row that leads up. A
spider that touches the walking dog carries it to the top and costs a
life. Every finished web raises the floor and gives a life; after seven
webs the spiders get faster. The ten best scores are kept.")
# One package from the games layout and the shared files.
if(PELKO_DEBIAN_GAMES_LAYOUT)
  set(CPACK_COMPONENTS_ALL Program Shared)
else()
  set(CPACK_COMPONENTS_ALL DebianGames Shared)
endif()
# Reproducible: every time in the package is the last commit's (see the file).
configure_file(${CMAKE_SOURCE_DIR}/packaging/cpack-times.cmake.in ${PELKO_PACKAGING_DIR}/cpack-times.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PELKO_PACKAGING_DIR}/cpack-times.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
