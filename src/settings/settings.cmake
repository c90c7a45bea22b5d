# The settings hive over SQLite, the typed settings store and the move of the former settings tree.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/registry_hive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_area.cpp)
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_migration.cpp)
