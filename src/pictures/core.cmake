# The picture object and the thumbnail file rules.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_files.cpp)
