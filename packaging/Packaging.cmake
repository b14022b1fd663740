# Installed use: the executable, its desktop entry, icons, AppStream metainfo,
# the help page and category file, the manual page, copyright and changelog;
# and the Debian package CPack makes of them.
include(GNUInstallDirs)

# Installed beside the system's libraries, the binary needs no run path of its
# own (Qt's project set-up gives one to bundle libraries with it).
set_target_properties(bidwarden PROPERTIES INSTALL_RPATH "")
install(TARGETS bidwarden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Bidwarden.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.bidwarden.bidwarden.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian policy: the copyright file as it is, the changelog and the manual page
# compressed with gzip -9 (-n: no name or time in it, so builds compare equal).
# The package's name, not the project's (GNUInstallDirs' DOCDIR would be Bidwarden).
set(bw_docdir ${CMAKE_INSTALL_DATADIR}/doc/bidwarden)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${bw_docdir})
find_program(BW_GZIP gzip REQUIRED)
set(bw_gzipped)
foreach(pair "changelog;${bw_docdir}" "bidwarden.1;${CMAKE_INSTALL_MANDIR}/man1")
  list(GET pair 0 name)
  list(GET pair 1 destination)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${BW_GZIP} -9n -c ${CMAKE_CURRENT_LIST_DIR}/${name} > ${gz}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name} VERBATIM)
  list(APPEND bw_gzipped ${gz})
  install(FILES ${gz} DESTINATION ${destination})
endforeach()
add_custom_target(bw_gzipped_docs ALL DEPENDS ${bw_gzipped})

# The icon: the program's own picture as drawn in the window, and PNGs
# rendered from it at build time for desktops that want fixed sizes.
set(bw_icon_svg ${CMAKE_SOURCE_DIR}/src/window/icons/icon1.svg)
install(FILES ${bw_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME bidwarden.svg)
find_program(BW_RSVG_CONVERT rsvg-convert REQUIRED)
set(bw_icon_pngs)
foreach(size 48 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}/bidwarden.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND ${BW_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${bw_icon_svg}
    DEPENDS ${bw_icon_svg} VERBATIM)
  list(APPEND bw_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(bw_icons ALL DEPENDS ${bw_icon_pngs})

# The help page and the category file (and whatever the help page shows)
# live in share/ of the source tree and go to share/bidwarden.
file(GLOB_RECURSE bw_share_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/share
     ${CMAKE_SOURCE_DIR}/share/*)
foreach(f ${bw_share_files})
  get_filename_component(sub ${f} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/share/${f} DESTINATION ${CMAKE_INSTALL_DATADIR}/bidwarden/${sub})
endforeach()

if(BW_TESTS)
  find_program(BW_APPSTREAMCLI appstreamcli)
  find_program(BW_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(BW_APPSTREAMCLI)
    add_test(NAME metainfo_validates
             COMMAND ${BW_APPSTREAMCLI} validate --pedantic --no-net
                     ${CMAKE_CURRENT_LIST_DIR}/org.bidwarden.bidwarden.metainfo.xml)
  endif()
  if(BW_DESKTOP_FILE_VALIDATE)
    # The validator's "hint:" lines are advice; only an error fails it.
    add_test(NAME desktop_entry_validates
             COMMAND ${BW_DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_LIST_DIR}/Bidwarden.desktop)
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bidwarden)
set(CPACK_PACKAGE_VENDOR Bidwarden)
set(CPACK_PACKAGE_CONTACT "Bidwarden maintainers <maintainers@bidwarden.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for a Japanese auction service")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the user's auction lists fresh, notices price changes, places scheduled bids\nin the chosen second before an auction ends and sets the clock by SNTP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the binary links come from dpkg-shlibdeps; the platform
# plugin arrives with libqt6gui6. Translations, Wayland and the Japanese font
# are loaded only at run time and are recommended. xdg-utils is only
# suggested: through its own recommends (libfile-mimeinfo-perl, then
# libfile-desktopentry-perl) it would pull in a terminal emulator, and where
# no desktop answers xdg-open hands a page to a text browser in it. Every
# desktop has it already.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's pictures are SVG, drawn by the plugins of libqt6svg6, which
# the binary itself does not link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
include(CPack)
