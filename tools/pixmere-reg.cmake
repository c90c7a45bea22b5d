# The settings hive's command line.
pixmere_add_tool(pixmere-reg SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixmere-reg.cpp ${CMAKE_CURRENT_LIST_DIR}/pixmere-reg-values.cpp)
