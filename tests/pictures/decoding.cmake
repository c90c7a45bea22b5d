# The PNG reader every decoder test uses for its reference pictures.
find_package(PNG REQUIRED)
add_library(pixmere_test_png STATIC ${CMAKE_CURRENT_LIST_DIR}/png_reader.cpp)
target_include_directories(pixmere_test_png PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pixmere_test_png PUBLIC PNG::PNG)
pixmere_warnings(pixmere_test_png)

# JPEG fixtures made with libjpeg at run time, shared by the JPEG and picture tests.
add_library(pixmere_test_jpeg STATIC ${CMAKE_CURRENT_LIST_DIR}/jpeg_test_support.cpp)
target_include_directories(pixmere_test_jpeg PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pixmere_test_jpeg PUBLIC pixmere_core JPEG::JPEG)
pixmere_warnings(pixmere_test_jpeg)

pixmere_add_core_test(jpeg_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder_test.cpp LIBS pixmere_test_jpeg)
pixmere_add_core_test(picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp)
pixmere_add_core_test(picture_load_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_load_test.cpp
  LIBS pixmere_test_jpeg pixmere_test_formats)
pixmere_add_core_test(picture_save_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_save_test.cpp LIBS pixmere_test_jpeg)
pixmere_add_core_test(jpeg_corpus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/jpeg_corpus_test.cpp LIBS pixmere_test_jpeg pixmere_test_png)
pixmere_add_core_test(orientation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/orientation_test.cpp LIBS pixmere_test_jpeg)

# The further formats: their suites, pictures their own libraries make, and their bounds.
find_package(ZLIB REQUIRED)
add_library(pixmere_test_formats STATIC ${CMAKE_CURRENT_LIST_DIR}/format_test_support.cpp)
target_link_libraries(pixmere_test_formats PUBLIC pixmere_core pixmere_test_png ZLIB::ZLIB)
pixmere_warnings(pixmere_test_formats)
pixmere_add_core_test(png_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_decoder_test.cpp
  LIBS pixmere_test_formats pixmere_gifbmp_test_helpers pixmere_test_jpeg)
pixmere_add_core_test(webp_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/webp_decoder_test.cpp
  LIBS pixmere_test_formats pixmere_gifbmp_test_helpers pixmere_test_jpeg)
pixmere_add_core_test(avif_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/avif_decoder_test.cpp
  LIBS pixmere_test_formats pixmere_gifbmp_test_helpers pixmere_test_jpeg)
pixmere_add_core_test(jxl_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/jxl_decoder_test.cpp
  LIBS pixmere_test_formats pixmere_gifbmp_test_helpers pixmere_test_jpeg)
