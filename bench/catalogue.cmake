# Catalogue benchmarks and their data generator (not part of CTest: the data is large).
add_library(pixmere_catalogue_bench_data STATIC ${CMAKE_CURRENT_LIST_DIR}/catalogue_data.cpp)
target_link_libraries(pixmere_catalogue_bench_data PUBLIC pixmere_core)
pixmere_warnings(pixmere_catalogue_bench_data)

add_executable(catalogue-gen ${CMAKE_CURRENT_LIST_DIR}/catalogue_gen.cpp)
target_link_libraries(catalogue-gen PRIVATE pixmere_catalogue_bench_data)
pixmere_warnings(catalogue-gen)

add_executable(catalogue-probe ${CMAKE_CURRENT_LIST_DIR}/catalogue_probe.cpp)
target_link_libraries(catalogue-probe PRIVATE pixmere_core)
pixmere_warnings(catalogue-probe)

add_executable(catalogue_bench ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp)
target_link_libraries(catalogue_bench PRIVATE pixmere_catalogue_bench_data benchmark::benchmark)
pixmere_warnings(catalogue_bench)
