# The catalogue's command line.
pixmere_add_tool(pixmere-catalogue SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixmere-catalogue.cpp)
