pixmere_add_core_test(frame_bar_state_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bar_state_test.cpp)
pixmere_add_ui_test(frame_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_window_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/frame_test_support.h)
pixmere_add_ui_test(frame_customize_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/customize_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/drag_driver.h ${CMAKE_CURRENT_LIST_DIR}/frame_test_support.h)

# The placement after full-screen slide shows, under a real X server with a window manager.
if(PIXMERE_BUILD_UI)
  add_test(NAME frame_full_screen_placement_test
           COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/full_screen_placement.sh $<TARGET_FILE:pixmere>
                   $<TARGET_FILE:pixmere-link> $<TARGET_FILE:pixmere-reg>)
  set_tests_properties(frame_full_screen_placement_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
