pixmere_add_core_test(link_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_files_test.cpp)
pixmere_add_core_test(link_open_request_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_request_test.cpp)
