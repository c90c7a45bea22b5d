# The sample newsreader: its pictures and articles, and the program run as the browser meets it.
pixmere_add_core_test(newsfeed_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_artwork_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_program_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feed_process.cpp
  LIBS pixmere_newsfeed)
target_compile_definitions(newsfeed_test PRIVATE PIXMERE_NEWSFEED_TOOL="$<TARGET_FILE:pixmere-newsfeed>")
add_dependencies(newsfeed_test pixmere-newsfeed)
