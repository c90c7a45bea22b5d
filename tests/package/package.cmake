# The Debian package, made from this build directory as a packager makes it.
if(PIXMERE_BUILD_UI)
  add_test(NAME package_deb COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/deb_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
# Each program's manual page against its --help.
get_property(PIXMERE_PAGED_PROGRAMS GLOBAL PROPERTY PIXMERE_USER_PROGRAMS)
add_test(NAME package_man_pages
         COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/man_pages.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR}/docs/man ${PIXMERE_PAGED_PROGRAMS})
# The desktop entry, the metainfo and the icons.
if(PIXMERE_BUILD_UI)
  add_test(NAME package_desktop_files
           COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/desktop_files.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR} ${PIXMERE_PAGED_PROGRAMS})
endif()
