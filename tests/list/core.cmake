pixmere_add_core_test(list_rules_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_words_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_pictures_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsgroup_targets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_navigation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undo_rules_test.cpp)
pixmere_add_core_test(list_thumbnail_queue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumbnail_queue_test.cpp)
pixmere_add_core_test(list_duplicates_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duplicates_test.cpp LIBS pixmere_test_jpeg)
