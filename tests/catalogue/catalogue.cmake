pixmere_add_core_test(catalogue_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/add_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_paths_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_refresh_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seen_state_test.cpp)

pixmere_add_core_test(catalogue_tool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_tool_test.cpp)
add_dependencies(catalogue_tool_test pixmere-catalogue)
target_compile_definitions(catalogue_tool_test PRIVATE PIXMERE_CATALOGUE_TOOL="$<TARGET_FILE:pixmere-catalogue>")

# readdir(3) replaced by one that fails part way: a program of its own.
pixmere_add_core_test(catalogue_readdir_error_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/readdir_error_test.cpp
  LIBS ${CMAKE_DL_LIBS})

# pread(2) that fails part way and fsync(2) that is recorded: a program of its own.
pixmere_add_core_test(catalogue_disk_faults_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_faults_test.cpp
  LIBS ${CMAKE_DL_LIBS})
