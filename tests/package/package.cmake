# The Debian package, made from this build directory as a packager makes it.
if(PIXMERE_BUILD_UI)
  add_test(NAME package_deb COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/deb_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
