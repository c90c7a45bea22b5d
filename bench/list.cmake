# The picture list's grid in the real window: thumbnails of a window and the input's wait
# meanwhile, and wheel scrolling through 10,000 items. bench/list.sh and bench/list_thumbs.sh run
# the whole-command comparisons.
if(PIXMERE_BUILD_UI)
  add_executable(list_bench ${CMAKE_CURRENT_LIST_DIR}/list_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/thumbs_pictures.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/bench_jpeg.cpp)
  target_link_libraries(list_bench PRIVATE pixmere_ui JPEG::JPEG benchmark::benchmark)
  pixmere_warnings(list_bench)
endif()
# One keystroke of the filter field over 100,000 items, in both arrangements.
if(PIXMERE_BUILD_UI)
  add_executable(list_filter_bench ${CMAKE_CURRENT_LIST_DIR}/list_filter_bench.cpp)
  target_link_libraries(list_filter_bench PRIVATE pixmere_ui benchmark::benchmark)
  pixmere_warnings(list_filter_bench)
endif()
