# The duplicate search over a directory, timed beside pixmere-thumbs by bench/duplicates.sh.
add_executable(duplicates_bench ${CMAKE_CURRENT_LIST_DIR}/duplicates_bench.cpp)
target_link_libraries(duplicates_bench PRIVATE pixmere_core)
pixmere_warnings(duplicates_bench)
