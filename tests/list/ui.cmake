pixmere_add_ui_test(list_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_view_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_file_operations_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_operations_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_thumbnails_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_thumbnails_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_batch_removal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/batch_removal_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_trash_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/trash_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
