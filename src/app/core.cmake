# The browser's command line, read before the window system is touched.
target_sources(pixmere_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
