# The image view's rules without the widgets: the walk of each mode, the neighbour to decode
# ahead, the slide show's ticks, the zoom and fitting numbers, the title and status line, the
# popup menu and the gate for held keys.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_view_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_repeat_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prefetch_direction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slide_show_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_texts.cpp)
# Animations: the frames of a file drawn one by one on one canvas, and when each is due.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_composer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp_animation.cpp)
