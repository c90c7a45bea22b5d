# The newsreader link under a flood of commands and held connections, with the real application
# (bench/link.sh runs it in a private home, beside the whole-command figure of 1001).
if(PIXMERE_BUILD_UI)
  add_executable(link_flood ${CMAKE_CURRENT_LIST_DIR}/link_flood.cpp)
  target_link_libraries(link_flood PRIVATE pixmere_ui)
  pixmere_warnings(link_flood)
endif()
