# Thumbnail benchmarks: the picture generator, the in-process timings; bench/thumbs.sh runs the
# whole-command comparisons.
add_executable(thumbs_make_pictures ${CMAKE_CURRENT_LIST_DIR}/thumbs_make_pictures.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/thumbs_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_jpeg.cpp)
target_link_libraries(thumbs_make_pictures PRIVATE JPEG::JPEG)
pixmere_warnings(thumbs_make_pictures)

add_executable(thumbs_bench ${CMAKE_CURRENT_LIST_DIR}/thumbs_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/thumbs_pictures.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/bench_jpeg.cpp)
target_link_libraries(thumbs_bench PRIVATE pixmere_core JPEG::JPEG benchmark::benchmark)
pixmere_warnings(thumbs_bench)
