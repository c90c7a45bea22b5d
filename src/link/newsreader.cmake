# The newsreader's side of the link, for the sample newsreader and the tests that play it: the
# link files written under their locks, pictures written into the download directory, and its
# listener.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/add_file_appender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_file_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newsreader_listener.cpp)
