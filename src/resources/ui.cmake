# The window's artwork (button images, program icon) built into the ui library, and the program
# that draws them (run by hand; its pictures are committed).
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/resources.qrc
    ${CMAKE_CURRENT_LIST_DIR}/resources_init.cpp)
  # Drawing the artwork again also writes the icon as SVG, which needs Qt's SVG module
  # (qt6-svg-dev); the build and the tests use the committed pictures and need neither.
  find_package(Qt6 QUIET COMPONENTS Gui Svg)
  if(TARGET Qt6::Svg)
    add_executable(pixmere-draw-artwork EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/artwork/draw_artwork.cpp)
    target_link_libraries(pixmere-draw-artwork PRIVATE Qt6::Gui Qt6::Svg)
    pixmere_warnings(pixmere-draw-artwork)
  endif()
endif()
