# The PNG reader every decoder test uses for its reference pictures.
find_package(ZLIB REQUIRED)
add_library(pixmere_test_png STATIC ${CMAKE_CURRENT_LIST_DIR}/png_reader.cpp)
target_include_directories(pixmere_test_png PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pixmere_test_png PUBLIC ZLIB::ZLIB)
pixmere_warnings(pixmere_test_png)
