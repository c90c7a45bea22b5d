# Settings reads and writes per call, and a start-up's worth of reads (not part of CTest).
add_executable(settings_bench ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(settings_bench PRIVATE pixmere_core benchmark::benchmark)
pixmere_warnings(settings_bench)
