pixmere_add_core_test(base_helpers_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replacement_file_test.cpp)
