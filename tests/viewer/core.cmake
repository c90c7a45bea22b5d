pixmere_add_core_test(viewer_rules_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/navigation_scope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slide_show_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_geometry_test.cpp)
# GIF and animated WebP files written with their libraries' encoders, for the animation tests
# and the benchmark.
pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)
add_library(pixmere_test_gif_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/gif_writer.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/webp_writer.cpp)
target_include_directories(pixmere_test_gif_writer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pixmere_test_gif_writer PUBLIC GIF::GIF PkgConfig::WEBPMUX PkgConfig::WEBP)
pixmere_warnings(pixmere_test_gif_writer)
pixmere_add_core_test(animation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_test.cpp
  LIBS pixmere_test_gif_writer pixmere_gifbmp_test_helpers)
