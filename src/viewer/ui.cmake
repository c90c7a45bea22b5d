# The image view's widgets: the view with its commands, removal and drawing, the slide show's full
# screen and clock, the picture windows, and image mode's installation in the frame.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/animation_player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/animation_player.h
    ${CMAKE_CURRENT_LIST_DIR}/full_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_mode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_view.h
    ${CMAKE_CURRENT_LIST_DIR}/image_view_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_view_paint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_view_removal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_view_zoom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outer_geometry.h
    ${CMAKE_CURRENT_LIST_DIR}/picture_painter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_window.h
    ${CMAKE_CURRENT_LIST_DIR}/slide_show_timer.cpp)
endif()
