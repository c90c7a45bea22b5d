# Thumbnails and their files, the decoding ahead for the image view and the wallpaper.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decode_ahead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generic_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_restore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_move.cpp)
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper_runner.cpp)
