# The catalogue of pictures, its file images.txt, the newsreader's add.txt and the directory scan.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/add_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locked_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seen_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_heap.cpp)
