# The command vocabulary: command ids, the command route's targets and the table of menus, keys
# and toolbar buttons.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_table.cpp)
