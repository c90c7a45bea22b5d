# The link files shared with the newsreader (add.txt and the one-line files).
target_sources(pixmere_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/link_files.cpp)
