# The one-line files the newsreader writes for the browser (view.txt, counts.txt, progress.txt),
# and a picture opened from the desktop put on the newsreader's road (add.txt, view.txt).
target_sources(pixmere_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/link_files.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/open_request.cpp)
