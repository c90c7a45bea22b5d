pixmere_add_ui_test(list_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_view_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_file_operations_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_operations_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_thumbnails_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_thumbnails_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_filter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_filter_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_move_by_newsgroup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/move_by_newsgroup_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
if(TARGET pixmere-reg)
  target_compile_definitions(list_move_by_newsgroup_test PRIVATE PIXMERE_REG_TOOL="$<TARGET_FILE:pixmere-reg>")
  add_dependencies(list_move_by_newsgroup_test pixmere-reg)
endif()
pixmere_add_ui_test(list_duplicates_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duplicates_window_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_batch_removal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/batch_removal_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_trash_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/trash_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/trash_test_support.h ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
pixmere_add_ui_test(list_undo_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/trash_test_support.h ${CMAKE_CURRENT_LIST_DIR}/list_test_support.h)
