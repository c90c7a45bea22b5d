# The sender for the newsreader and scripts: a command or "raise" to the browser, or where its files are.
pixmere_add_tool(pixmere-link SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixmere-link.cpp)
