# The picture list's rules without the widgets: navigation, status text, item texts and filters,
# the file operations' paths, the context menu and the thumbnail workers.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/context_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delete_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duplicate_groups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duplicate_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsgroup_targets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undo_history.cpp)
