# Makes the thumbnail files of whole directories ahead of time, on every core.
pixmere_add_tool(pixmere-thumbs SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixmere-thumbs.cpp)
