# What a desktop expects of an installed program: the desktop entry, the AppStream metainfo, the
# icon in the hicolor theme at every size, and a manual page for each program on the PATH.

set(PIXMERE_HOMEPAGE "https://zembrant.example/pixmere"
    CACHE STRING "Home page of the project; the metainfo's screenshots are its docs/*.png")

if(PIXMERE_BUILD_UI)
  set(PIXMERE_DESKTOP_ENTRY ${PROJECT_SOURCE_DIR}/src/resources/pixmere.desktop)
  install(FILES ${PIXMERE_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/src/resources/icons/pixmere-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pixmere.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/src/resources/icons/pixmere.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The metainfo names the media types the desktop entry opens, read from it, so that the two
  # never disagree, and the programs a user can run.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PIXMERE_DESKTOP_ENTRY})
  file(STRINGS ${PIXMERE_DESKTOP_ENTRY} mime_line REGEX "^MimeType=")
  string(REGEX REPLACE "^MimeType=" "" mime_types "${mime_line}")
  string(REPLACE "\\;" ";" mime_types "${mime_types}")  # file(STRINGS) escapes the line's semicolons
  set(PIXMERE_METAINFO_PROVIDES "")
  get_property(programs GLOBAL PROPERTY PIXMERE_USER_PROGRAMS)
  foreach(program IN LISTS programs)
    string(APPEND PIXMERE_METAINFO_PROVIDES "    <binary>${program}</binary>\n")
  endforeach()
  foreach(type IN LISTS mime_types)
    if(type)
      string(APPEND PIXMERE_METAINFO_PROVIDES "    <mediatype>${type}</mediatype>\n")
    endif()
  endforeach()
  string(STRIP "${PIXMERE_METAINFO_PROVIDES}" PIXMERE_METAINFO_PROVIDES)
  set(PIXMERE_METAINFO_PROVIDES "    ${PIXMERE_METAINFO_PROVIDES}")
  set(PIXMERE_METAINFO ${CMAKE_BINARY_DIR}/generated/com.zembrant.pixmere.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/pixmere.metainfo.xml.in ${PIXMERE_METAINFO} @ONLY)
  install(FILES ${PIXMERE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages, compressed as Debian wants them.
get_property(programs GLOBAL PROPERTY PIXMERE_USER_PROGRAMS)
set(PIXMERE_MAN_PAGES "")
foreach(program IN LISTS programs)
  set(page ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  set(packed ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${packed}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${program}.1
                     COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/man/${program}.1
                     DEPENDS ${page} VERBATIM)
  list(APPEND PIXMERE_MAN_PAGES ${packed})
endforeach()
add_custom_target(pixmere_man_pages ALL DEPENDS ${PIXMERE_MAN_PAGES})
install(FILES ${PIXMERE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
