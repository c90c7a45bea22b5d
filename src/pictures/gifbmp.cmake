# The GIF decoder (on giflib) and the BMP decoder.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_rle.cpp)
