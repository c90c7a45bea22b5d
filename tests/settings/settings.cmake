# The settings hive, the settings store, the migration of the former tree and pixmere-reg.
pixmere_add_core_test(settings_hive_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_test.cpp)
pixmere_add_core_test(settings_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/work_area_test.cpp)
pixmere_add_core_test(settings_migration_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/migration_test.cpp)
if(TARGET pixmere-reg)
  pixmere_add_core_test(settings_reg_tool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_reg_tool_test.cpp)
  target_compile_definitions(settings_reg_tool_test PRIVATE PIXMERE_REG_TOOL="$<TARGET_FILE:pixmere-reg>")
  add_dependencies(settings_reg_tool_test pixmere-reg)
endif()
