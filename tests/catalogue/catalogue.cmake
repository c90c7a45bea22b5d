pixmere_add_core_test(catalogue_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/line_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_refresh_test.cpp)
