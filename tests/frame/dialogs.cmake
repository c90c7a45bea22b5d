# The directory bar, the options sheet and their rules.
pixmere_add_core_test(frame_dialog_rules_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/directory_bar_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_rules_test.cpp)
pixmere_add_ui_test(frame_directory_bar_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/directory_bar_test.cpp)
pixmere_add_ui_test(frame_options_sheet_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_sheet_test.cpp)
pixmere_add_ui_test(frame_folder_browser_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/directory_bar_browser_test.cpp)
