# The command vocabulary: ids, menus, keys and toolbar buttons.
pixmere_add_core_test(commands_command_table_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_table_test.cpp)
