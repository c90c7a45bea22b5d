# LoadPicture of a large JPEG: Google Benchmark figures, and a one-shot loader that
# bench/picture_load.sh times against djpeg and uses for the peak memory.
add_library(pixmere_picture_load_photo STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_load_photo.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/bench_jpeg.cpp)
target_link_libraries(pixmere_picture_load_photo PUBLIC pixmere_core JPEG::JPEG)
pixmere_warnings(pixmere_picture_load_photo)

add_executable(picture_load_once ${CMAKE_CURRENT_LIST_DIR}/picture_load_once.cpp)
target_link_libraries(picture_load_once PRIVATE pixmere_picture_load_photo)
pixmere_warnings(picture_load_once)

add_executable(picture_load_bench ${CMAKE_CURRENT_LIST_DIR}/picture_load_bench.cpp)
target_link_libraries(picture_load_bench PRIVATE pixmere_picture_load_photo benchmark::benchmark)
pixmere_warnings(picture_load_bench)
