pixmere_add_core_test(viewer_rules_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/navigation_scope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slide_show_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_geometry_test.cpp)
