# The Linux program's install rules and its Debian package (CPack DEB).
#   cmake --install build/linux --prefix /usr      (default prefix /usr/local)
#   cpack --config build/linux/CPackConfig.cmake   build/linux/cpack/wingabout_<version>_<arch>.deb
# Included from the top-level CMakeLists.txt once the wingabout target exists.

# The day this version was released: the man page and the package's changelog.
set(WINGABOUT_RELEASE_DATE 2026-12-15)
set(WINGABOUT_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 00:00:00 +0000")
set(WINGABOUT_MAINTAINER "The Wingabout developers <developers@wingabout.app>")

set(CMAKE_INSTALL_DOCDIR share/doc/wingabout)
include(GNUInstallDirs)

# Installing and packing build only what they install (see scripts/package.sh),
# not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(pkg_dir ${CMAKE_SOURCE_DIR}/packaging/linux)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

# The man page and the changelog, with the version, compressed as Debian wants
# them (gzip -n: no name or time in the header, so the bytes do not change).
configure_file(${pkg_dir}/wingabout.1.in ${pkg_out}/wingabout.1 @ONLY)
configure_file(${pkg_dir}/changelog.in ${pkg_out}/changelog @ONLY)
# The licence in the machine-readable copyright format: the MIT text as the
# Expat licence, each line indented and blank lines written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" grant)
string(SUBSTRING "${licence}" ${grant} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${pkg_out}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Wingabout
Source: ${WINGABOUT_HOME_PAGE}

Files: *
Copyright: 2026 The Wingabout developers
License: Expat
 ${licence}
")
# The AppStream metainfo: one release entry for the version above, and the
# screenshot's size read from its PNG header (the image itself is
# docs/screenshot.png, published under the home page).
set(WINGABOUT_SCREENSHOT screenshot.png)
set(screenshot ${CMAKE_SOURCE_DIR}/docs/${WINGABOUT_SCREENSHOT})
file(READ ${screenshot} ihdr OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${ihdr}" 0 8 width)
string(SUBSTRING "${ihdr}" 8 8 height)
math(EXPR WINGABOUT_SCREENSHOT_WIDTH "0x${width}")
math(EXPR WINGABOUT_SCREENSHOT_HEIGHT "0x${height}")
set(WINGABOUT_RELEASES "    <release version=\"${PROJECT_VERSION}\" date=\"${WINGABOUT_RELEASE_DATE}\"/>")
set(WINGABOUT_APP_ID app.wingabout.Wingabout)
configure_file(${pkg_dir}/${WINGABOUT_APP_ID}.metainfo.xml.in ${pkg_out}/${WINGABOUT_APP_ID}.metainfo.xml @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${screenshot})

find_program(GZIP gzip REQUIRED)
foreach(name wingabout.1 changelog)
  add_custom_command(OUTPUT ${pkg_out}/${name}.gz
    COMMAND ${GZIP} -9 -n -c ${pkg_out}/${name} > ${pkg_out}/${name}.gz
    DEPENDS ${pkg_out}/${name})
endforeach()
add_custom_target(wingabout_docs ALL DEPENDS ${pkg_out}/wingabout.1.gz ${pkg_out}/changelog.gz)

install(TARGETS wingabout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The menu entry under the component's id, and its old name out of the menus.
install(FILES ${pkg_dir}/${WINGABOUT_APP_ID}.desktop ${pkg_dir}/wingabout.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_out}/${WINGABOUT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/wingabout-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wingabout.png)
endforeach()
install(FILES ${pkg_out}/wingabout.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${pkg_out}/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wingabout)
set(CPACK_PACKAGE_VENDOR "The Wingabout developers")
set(CPACK_PACKAGE_CONTACT "${WINGABOUT_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fly that crawls over the desktop")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Wingabout puts a fly on the desktop: on X11, or natively on Wayland where
the compositor offers the layer shell (KDE Plasma, sway), through Xwayland
elsewhere. It walks in runs, rests, wanders around a general direction,
turns back at the edges of the screen, freezes when the mouse moves over
it, and moves its six legs as it goes. Only the fly is seen: its window is
the sprite itself, with soft transparency. Right-click it for its menu;
each added fly is its own process.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Section x11: "games" wants the program in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WINGABOUT_HOME_PAGE})
# The libraries linked in come from dpkg-shlibdeps; libXft (X11) and
# fontconfig and FreeType (Wayland) are opened with dlopen at the first menu,
# so no tool sees them and they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxft2, libfontconfig1, libfreetype6")
# "About..." opens the home page with xdg-open; without it the click does nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_STRIP_FILES ON)
# Debian wants 0755 directories whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# CPack's work and the .deb stay in the build tree wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
# cpack runs apart from this configure: it is handed SOURCE_DATE_EPOCH, which
# it gives every file of the package as its time, unless its own environment
# has one.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${WINGABOUT_SOURCE_DATE_EPOCH})
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
