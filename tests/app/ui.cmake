pixmere_add_ui_test(app_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_window_test.cpp)
pixmere_add_ui_test(app_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_process_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/program_home.h)
if(TARGET app_process_test AND TARGET pixmere)
  add_dependencies(app_process_test pixmere)
endif()
pixmere_add_ui_test(app_lifecycle_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_lifecycle_test.cpp)
# The newsreader's road through the real programs: the browser, pixmere-link and the sample newsreader.
pixmere_add_ui_test(link_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_process_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/program_home.h)
if(TARGET link_process_test)
  add_dependencies(link_process_test pixmere pixmere-link pixmere-newsfeed)
endif()
