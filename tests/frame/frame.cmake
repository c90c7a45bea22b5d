pixmere_add_core_test(frame_bar_state_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bar_state_test.cpp)
pixmere_add_ui_test(frame_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_window_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/frame_test_support.h)
pixmere_add_ui_test(frame_customize_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/customize_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/drag_driver.h ${CMAKE_CURRENT_LIST_DIR}/frame_test_support.h)
