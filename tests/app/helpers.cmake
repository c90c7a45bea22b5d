pixmere_add_core_test(app_helpers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp)
