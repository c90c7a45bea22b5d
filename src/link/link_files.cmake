# The one-line files the newsreader writes for the browser (view.txt, counts.txt, progress.txt).
target_sources(pixmere_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/link_files.cpp)
