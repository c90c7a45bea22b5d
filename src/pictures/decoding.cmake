# Picture types, the loader and the file it reads a chunk at a time, the JPEG decoder, and the
# JPEG and BMP writers.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_allocator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_hash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hash_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exif_orientation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orientation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_writer_bmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_writer_jpeg.cpp)
