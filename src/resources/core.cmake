target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/string_table.cpp)
