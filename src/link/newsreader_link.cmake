# The newsreader's commands in the window (1001 to 1004 and the Fabrivex command), retried on a
# timer, and the background question whether the newsreader runs.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/newsreader_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/newsreader_probe.cpp)
endif()
