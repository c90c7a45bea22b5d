# Thumbnails and their files, the prefetch worker and the wallpaper.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/generic_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_reset_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_restore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prefetch_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_move.cpp)
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallpaper_runner.cpp)
