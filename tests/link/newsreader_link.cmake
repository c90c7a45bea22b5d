# The newsreader's commands in the real window.
pixmere_add_ui_test(link_newsreader_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/newsreader_link_test.cpp
                    ${CMAKE_SOURCE_DIR}/tests/viewer/viewer_test_support.h)
