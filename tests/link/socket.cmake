pixmere_add_core_test(link_socket_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/socket_test.cpp)
if(TARGET pixmere-link)
  add_dependencies(link_socket_test pixmere-link)
endif()
