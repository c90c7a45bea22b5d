# The memory of a playing animation (a 1080p GIF of 300 frames): bench/animation_memory.
add_executable(animation_memory ${CMAKE_CURRENT_LIST_DIR}/animation_memory.cpp
                                ${CMAKE_SOURCE_DIR}/tests/viewer/gif_writer.cpp
                                ${CMAKE_SOURCE_DIR}/tests/viewer/webp_writer.cpp)
target_include_directories(animation_memory PRIVATE ${CMAKE_SOURCE_DIR}/tests/viewer)
pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)
target_link_libraries(animation_memory PRIVATE pixmere_core GIF::GIF PkgConfig::WEBPMUX)
pixmere_warnings(animation_memory)
