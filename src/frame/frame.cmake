# The main window: its saved bar state (plain logic), and its widgets.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bar_state.cpp)
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/button_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_router.cpp
    ${CMAKE_CURRENT_LIST_DIR}/customize_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drag_loop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_placement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_frame_image_mode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_frame_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/progress_status_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolbar_editing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolbar_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolbars_only_input.cpp)
endif()
