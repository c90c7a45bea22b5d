# The sample newsreader: plays Tidewell's side of the link (pictures, add.txt, the queue files and
# the commands), so that the browser can be tried and tested without Tidewell. Its pictures and
# articles are a library of their own, for the tests.
add_library(pixmere_newsfeed STATIC
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_articles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_artwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsfeed_run.cpp)
target_include_directories(pixmere_newsfeed PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pixmere_newsfeed PUBLIC pixmere_core)
pixmere_warnings(pixmere_newsfeed)
# A sample and a test tool, not a program for the user's PATH.
pixmere_add_tool(pixmere-newsfeed HELPER LIBRARY pixmere_newsfeed SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixmere-newsfeed.cpp)
