pixmere_add_ui_test(viewer_image_mode_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_mode_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_image_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_view_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_removal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/removal_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_slide_show_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/slide_show_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_picture_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_window_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_new_pictures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/new_pictures_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_orientation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/orientation_view_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
pixmere_add_ui_test(viewer_animation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_view_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h LIBS pixmere_test_gif_writer)
pixmere_add_ui_test(viewer_hidpi_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hidpi_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/viewer_test_support.h)
