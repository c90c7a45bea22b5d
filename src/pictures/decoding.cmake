# Picture types, the loader, the JPEG decoder and the JPEG and BMP writers.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_picture.cpp)
