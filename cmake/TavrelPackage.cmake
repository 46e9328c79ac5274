# Installing the program for a system, and its Debian package.
#
# The executable keeps its files beside it, as in the build folder, in a
# folder of its own under lib; bin holds a relative link to it, so that
# /proc/self/exe still names the real folder. The marker file "installed-copy"
# tells the program that it belongs to the system and must not write there.

set(TAVREL_PROGRAM_DESTINATION lib/tavrel-screenshot)

install(TARGETS tavrel-screenshot RUNTIME DESTINATION ${TAVREL_PROGRAM_DESTINATION})
install(TARGETS tavrel_imaging_module LIBRARY DESTINATION ${TAVREL_PROGRAM_DESTINATION}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The themes are drawn into the build folder; the source tree's bookkeeping
# files (.keep, .gitattributes) stay behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/language ${CMAKE_BINARY_DIR}/theme
  DESTINATION ${TAVREL_PROGRAM_DESTINATION} PATTERN ".*" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/data/beep.wav ${PROJECT_SOURCE_DIR}/data/leiame.html
  ${PROJECT_SOURCE_DIR}/data/desktop/installed-copy
  DESTINATION ${TAVREL_PROGRAM_DESTINATION})

file(MAKE_DIRECTORY ${TAVREL_DESKTOP_OUT}/bin)
file(CREATE_LINK ../${TAVREL_PROGRAM_DESTINATION}/tavrel-screenshot
  ${TAVREL_DESKTOP_OUT}/bin/tavrel-screenshot SYMBOLIC)
install(FILES ${TAVREL_DESKTOP_OUT}/bin/tavrel-screenshot DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/tavrel-screenshot.desktop
  DESTINATION share/applications)
install(DIRECTORY ${TAVREL_DESKTOP_OUT}/icons/hicolor DESTINATION share/icons)
install(FILES ${TAVREL_DESKTOP_OUT}/example.tavrel.screenshot.metainfo.xml
  DESTINATION share/metainfo)
install(FILES ${TAVREL_DESKTOP_OUT}/tavrel-screenshot.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/copyright ${TAVREL_DESKTOP_OUT}/changelog.gz
  DESTINATION share/doc/tavrel-screenshot)

# `cpack -G DEB` in the build folder writes the package to package/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel-screenshot)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${TAVREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resident screen-capture tool for X11 and Wayland desktops")
# Debian shows the description as it stands: lines under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tavrel Screenshot captures the whole screen or the active window, a"
  "rectangle dragged on a frozen image of the screen, or a single window or"
  "control picked with a target. It resizes the capture if asked and writes it"
  "as a JPG, PNG, BMP, GIF or TIF file under a name built from a template with"
  "a running number."
  ""
  "Global keys start captures from any application while the program waits in"
  "the notification area, and a timer can repeat the capture every few seconds."
  "It runs on X11 desktops, on sway and other wlroots compositors, and on"
  "other Wayland desktops through the desktop portal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds what the program and the image module link (Qt, xcb,
# libvips and its codecs); what is loaded by name or read at run time is
# named here: the capture sound's player, the sound theme it falls back on,
# the window's font, and the toolkit's Wayland plugin (without it the program
# would run under Xwayland in a Wayland session, where it sees no screen).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound player's package is the one that holds the library here, as this
# release names it (Debian 13's move to a 64-bit time_t renamed many library
# packages, libvips42 to libvips42t64 for one).
set(TAVREL_CANBERRA_PACKAGE libcanberra0)
get_filename_component(canberra_library ${CANBERRA_LIBDIR}/libcanberra.so.0 REALPATH)
execute_process(COMMAND dpkg-query -S ${canberra_library}
  OUTPUT_VARIABLE canberra_owner ERROR_QUIET RESULT_VARIABLE canberra_unowned)
if(NOT canberra_unowned AND canberra_owner MATCHES "^([^:, ]+)")
  set(TAVREL_CANBERRA_PACKAGE ${CMAKE_MATCH_1})
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TAVREL_CANBERRA_PACKAGE}, sound-theme-freedesktop, \
fonts-crosextra-carlito, qt6-wayland")
# The help page opens in the desktop's browser through xdg-open; GNOME, KDE
# and other Wayland desktops hand out the screen through the desktop portal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-desktop-portal")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack also adds postinst and postrm scripts that call ldconfig, because the
# image module is a shared object below usr/lib; it has no such switch, and
# the call is harmless (lintian: maintscript-calls-ldconfig, a warning).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
