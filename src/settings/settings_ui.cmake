# The settings helpers that ask the window system: the work area of a window's screen.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/work_area_screen.cpp)
endif()
