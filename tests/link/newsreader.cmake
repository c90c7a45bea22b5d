# The newsreader's side of the link: the link files it writes, its pictures and its listener.
pixmere_add_core_test(link_newsreader_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/newsreader_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsreader_listener_test.cpp)
